// The web view's scripts: the few expressions the screens read answered from the page's state, and the
// answers a test sets.
#include "platform/ui/web/WebView.h"

#include <map>

#include "platform/ui/web/PageDecoding.h"

namespace ui {

namespace {

std::map<std::string, std::string>& scriptAnswers() {
  static std::map<std::string, std::string> answers;
  return answers;
}

}  // namespace

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  scripts_.push_back(script);
  auto& answers = scriptAnswers();
  if (auto it = answers.find(script); it != answers.end()) return it->second;
  std::string expression = trimBlanks(script);
  while (!expression.empty() && expression.back() == ';')
    expression = trimBlanks(expression.substr(0, expression.size() - 1));
  if (engine_) {
    // A real engine answers scripts later; what screens read at once comes from its state.
    if (expression == "document.title") return engine_->title();
    if (expression == "document.readyState") {
      if (engine_->isLoading()) return "loading";
      return engine_->currentURL() ? "complete" : std::string();
    }
    if (expression == "window.location.href" || expression == "document.location.href" ||
        expression == "location.href" || expression == "document.URL") {
      auto url = engine_->currentURL();
      return url ? url->absoluteString() : std::string();
    }
    engine_->evaluateScript(script, [](std::optional<std::string>) {});
    return {};
  }
  if (expression == "document.title") return document_ ? document_->title : std::string();
  if (expression == "document.readyState") {
    if (mainLoad_) return "loading";
    return document_ ? "complete" : std::string();
  }
  if (expression == "window.location.href" || expression == "document.location.href" ||
      expression == "location.href" || expression == "document.URL") {
    return document_ ? document_->request.url().absoluteString() : std::string();
  }
  return {};
}

void WebView::setScriptAnswer(const std::string& script, const std::string& answer) {
  scriptAnswers()[script] = answer;
}

void WebView::clearScriptAnswers() {
  scriptAnswers().clear();
}

}  // namespace ui
