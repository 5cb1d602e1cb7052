#include "platform/host/web/PageScripts.h"

namespace host {

namespace {

// The page's controls in its Tab order, as a script's expression: what a browser's Tab stops at (the
// stand-in partner's pages set no tabindex above 0, so the document's order is theirs).
constexpr const char* kPageControls =
    "Array.prototype.filter.call(document.querySelectorAll('a[href],button,input,select,textarea,[tabindex]')"
    ","
    "function(e){return e.tabIndex>=0&&!e.disabled&&e.type!=='hidden'&&e.getClientRects().length>0;})";

// The engine leaves a <span> out of its accessible tree unless something names or focuses it: its words
// are then the text of the object around it. A span laid out as a block (an item of a flex row, as in
// "充值金额 | 1500 元") has no such object, since the row around it holds no line of text, so the words were
// read nowhere. Such a span that holds words of its own is given its own implicit role, which the engine
// exposes as a section with its text in the page's order; a span inside a line of text is left as the page
// made it. The page's later changes are marked as they come; each pass is bounded.
constexpr const char* kMarkPageTexts =
    "(function(){var most=4000;"
    "function own(e){for(var c=e.firstChild;c;c=c.nextSibling)"
    "if(c.nodeType===3&&c.data.trim()!=='')return true;return false;}"
    "function mark(e){if(!e||e.nodeType!==1||e.localName!=='span'||e.hasAttribute('role')||!own(e))return;"
    "var d=getComputedStyle(e).display;"
    "if(d==='block'||d==='flex'||d==='grid'||d==='flow-root')e.setAttribute('role','generic');}"
    "function within(r){if(!r||r.nodeType!==1)return;mark(r);var all=r.getElementsByTagName('span');"
    "for(var i=0;i<all.length&&i<most;i++)mark(all[i]);}"
    "within(document.documentElement);"
    "new MutationObserver(function(changes){for(var i=0;i<changes.length&&i<most;i++){var c=changes[i];"
    "if(c.type==='characterData'){mark(c.target.parentNode);continue;}mark(c.target);"
    "for(var j=0;j<c.addedNodes.length&&j<most;j++)within(c.addedNodes[j]);}})"
    ".observe(document.documentElement,{childList:true,subtree:true,characterData:true});})();";

}  // namespace

std::string pageEndsScript() {
  std::string source =
      std::string(
          "document.addEventListener('keydown',function(k){if((k.key!=='Tab'&&k.keyCode!==9)||k.altKey||k."
          "ctrlKey||"
          "k.metaKey)return;var all=") +
      kPageControls +
      ";var at=all.indexOf(document.activeElement);if(all.length&&at!==(k.shiftKey?0:all.length-1))return;"
      "k.preventDefault();k.stopImmediatePropagation();window.webkit.messageHandlers." +
      kPageEndsMessage + ".postMessage(k.shiftKey?'back':'on');},true);";
  // Which kind of control has the page's focus, as it moves: a password field's keys are secrets.
  const std::string secrets =
      std::string(
          "document.addEventListener('focusin',function(f){var t=f.target;"
          "window.webkit.messageHandlers.") +
      kPageEndsMessage +
      ".postMessage(t&&t.type==='password'?'secret':'plain');},true);"
      "document.addEventListener('focusout',function(){window.webkit.messageHandlers." +
      kPageEndsMessage + ".postMessage('plain');},true);";
  source += secrets;
  return source;
}

std::string focusEndControlScript(bool forward) {
  return std::string("(function(){var all=") + kPageControls + ";var e=all[" +
         (forward ? "0" : "all.length-1") + "];if(!e)return 'none';e.focus();return 'in';})()";
}

const char* markPageTextsScript() {
  return kMarkPageTexts;
}

}  // namespace host
