#include "WebKitEngineFixture.h"

#include <optional>

namespace ui::testing {
namespace {

// The engine's accessible tree leaves out a span's words unless a line of text around it holds them: a span
// laid out as a block (an item of a flex row) holding words of its own gets its own implicit role, now and as
// the page changes; other spans stay as the page made them.
TEST_F(WebKitEngineTest, SpansLaidOutAsBlocksWithWordsOfTheirOwnTakeTheirImplicitRole) {
  server_.server().Get("/rows", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<title>rows</title><style>.row{display:flex}</style>"
        "<div class=row><span id=caption>充值金额</span><span id=amount>1500 元</span></div>"
        "<p>余额 <span id=inline>12580.50</span> 元</p><span id=block style='display:block'>可用余额</span>"
        "<div class=row><span id=authored role=note>说明</span><span id=noWords> <b>加粗</b> </span></div>"
        "<div class=row id=later><span id=filled> </span></div>"
        "<script>setTimeout(function(){var "
        "s=document.createElement('span');s.id='added';s.textContent='稍后';"
        "document.getElementById('later').appendChild(s);"
        "document.getElementById('filled').firstChild.data='12580.50 元';},0);</script>",
        "text/html");
  });
  web_->loadRequest(requestFor("/rows"));
  ASSERT_TRUE(waitForEnds(1));
  // The attribute each span has, as one text, asked of the engine and answered later.
  const auto roles = [&] {
    std::optional<std::string> answer;
    bool answered = false;
    web_->engine()->evaluateScript(
        "Array.prototype.map.call(document.querySelectorAll('span[id]'),"
        "function(e){return e.id+'='+e.getAttribute('role');}).join(' ')",
        [&](std::optional<std::string> text) {
          answer = std::move(text);
          answered = true;
        });
    EXPECT_TRUE(waitFor("the page's spans", [&] { return answered; }));
    return " " + answer.value_or("<no answer>") + " ";
  };
  const auto has = [](const std::string& all, const std::string& one) {
    return all.find(" " + one + " ") != std::string::npos;
  };
  // The page's later changes come after the load: both marked once the observer has seen them.
  std::string all;
  ASSERT_TRUE(waitFor("the page's later spans to be marked", [&] {
    all = roles();
    return has(all, "added=generic") && has(all, "filled=generic");
  })) << all;
  struct Case {
    const char* id;
    const char* role;
  };
  for (const Case& c : std::initializer_list<Case>{{"caption", "generic"},
                                                   {"amount", "generic"},
                                                   {"block", "generic"},
                                                   {"inline", "null"},
                                                   {"authored", "note"},
                                                   {"noWords", "null"}})
    EXPECT_TRUE(has(all, std::string(c.id) + "=" + c.role)) << all;
}

}  // namespace
}  // namespace ui::testing
