#include "app/ScriptRunner.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "account/ProfileViewController.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/URLRequest.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "shell/RootTabBarViewController.h"

ScriptRunner::ScriptRunner(std::string shotsDir, std::ostream& out)
    : shotsDir_(std::move(shotsDir)), out_(out) {}

int ScriptRunner::run(const Script& script) {
  settle();
  for (const auto& command : script.commands) {
    if (!runOne(command)) return kFailed;
  }
  return kSuccess;
}

bool ScriptRunner::runOne(const ScriptCommand& command) {
  if (!runCommand(command)) {
    out_ << "line " << command.line << " failed; on screen:\n";
    printVisibleTexts();
    return false;
  }
  settle();
  return true;
}

bool ScriptRunner::runCommand(const ScriptCommand& command) {
  using Kind = ScriptCommand::Kind;
  auto& application = ui::Application::shared();
  switch (command.kind) {
    case Kind::tap:
      return tap(command.text);
    case Kind::type:
      return type(command.text);
    case Kind::swipe:
      return swipe(command.text);
    case Kind::wait:
      // Under a manual clock (tests) time moves at once; otherwise the application runs for real.
      if (base::Clock::current().isManual()) {
        base::RunLoop::main().advance(command.seconds);
      } else {
        base::RunLoop::main().runUntil([] { return false; }, command.seconds);
      }
      return true;
    case Kind::openUrl: {
      auto url = ui::URL::URLWithString(command.text);
      if (!url) {
        out_ << "open-url: not an address: " << command.text << "\n";
        return false;
      }
      application.openURLFromApplication(*url);
      return true;
    }
    case Kind::push:
      application.receiveRemoteNotification(command.payload);
      return true;
    case Kind::shot:
      return shot(command.text);
    case Kind::expect:
      return expect(command.text);
    case Kind::shortcut:
      return shortcut(command.index);
    case Kind::messages:
      return messages();
    case Kind::pressReturn:
      return pressReturn();
    case Kind::pull:
      return pull();
    case Kind::swipeRow:
    case Kind::selectRow:
    case Kind::tapItem:
    case Kind::check:
    case Kind::uncheck:
    case Kind::flip:
      return runControlCommand(command);
    case Kind::pickPhoto:
      return pickPhoto(command.text);
    case Kind::shareTarget:
      return shareTarget(command.text);
    case Kind::webType:
    case Kind::webTap:
      return webCommand(command);
  }
  return false;
}

bool ScriptRunner::runControlCommand(const ScriptCommand& command) {
  using Kind = ScriptCommand::Kind;
  testing::TapResult result;
  const char* name = "";
  switch (command.kind) {
    case Kind::swipeRow:
      name = "swipe-row";
      result = driver_.trySwipeRow(command.text);
      break;
    case Kind::selectRow:
      name = "select-row";
      result = driver_.trySelectRowInEditing(command.text);
      break;
    case Kind::tapItem:
      name = "tap-item";
      result = driver_.tryTapGridItem(command.text);
      break;
    case Kind::check:
    case Kind::uncheck:
      name = command.kind == Kind::check ? "check" : "uncheck";
      result = driver_.trySetCheckBox(command.text, command.kind == Kind::check);
      break;
    case Kind::flip:
      name = "flip";
      result = driver_.tryFlipSwitch(command.text);
      break;
    default:
      return false;
  }
  if (!result.tapped) out_ << name << ": " << result.reason << "\n";
  return result.tapped;
}

bool ScriptRunner::tap(const std::string& text) {
  // An alert covers the screen: its buttons are what a person can tap.
  for (const auto& alert : driver_.alerts()) {
    if (!alert.onScreen && !alert.isActionSheet) continue;
    for (const auto& button : alert.buttons) {
      if (button == text) return driver_.tapAlertButton(text).tapped;
    }
  }
  auto result = driver_.tryTap(text);
  if (result.tapped) return true;
  // The texts on screen follow once, after the line that failed.
  if (result.failure == testing::TapFailure::notFound) {
    out_ << "tap: no visible view shows \"" << text << "\"\n";
  } else {
    out_ << "tap: " << result.reason << "\n";
  }
  return false;
}

bool ScriptRunner::swipe(const std::string& way) {
  using Direction = testing::Driver::Direction;
  Direction direction = Direction::left;
  if (way == "right") direction = Direction::right;
  if (way == "up") direction = Direction::up;
  if (way == "down") direction = Direction::down;
  auto target = driver_.swipeTarget(direction);
  if (!target) {
    out_ << "swipe: nothing on screen moves when swiped " << way << "\n";
    return false;
  }
  auto reachable = driver_.checkTappable(target);
  if (!reachable.tapped) {
    out_ << "swipe: " << reachable.reason << "\n";
    return false;
  }
  return driver_.swipe(target, direction).tapped;
}

bool ScriptRunner::type(const std::string& text) {
  auto* responder = dynamic_cast<ui::View*>(ui::Responder::currentFirstResponder());
  if (!responder) {
    out_ << "type: no text input is being edited; tap one first\n";
    return false;
  }
  auto result = driver_.type(responder->shared_from_this(), text);
  if (!result.tapped) out_ << "type: " << result.reason << "\n";
  return result.tapped;
}

namespace {

// Finds a field by name, id, label or placeholder, or a button or link by what it shows; the page's own
// scripts run in another world and cannot change these. Texts go in as JSON strings, so nothing in them
// is read as script.
constexpr const char* kWebTypeScript = R"JS((function (key, value) {
  const fields = Array.from(document.querySelectorAll('input, textarea, select'));
  let field = fields.find(f => f.name === key || f.id === key || f.placeholder === key);
  if (!field) {
    const label = Array.from(document.querySelectorAll('label')).find(l => l.textContent.trim() === key);
    if (label) field = label.control;
  }
  if (!field) return 'no field ' + key;
  if (field.tagName === 'SELECT') {
    const option = Array.from(field.options).find(o => o.text.trim() === value || o.value === value);
    if (!option) return 'no choice ' + value;
    field.value = option.value;
  } else {
    field.focus();
    field.value = value;
  }
  field.dispatchEvent(new Event('input', {bubbles: true}));
  field.dispatchEvent(new Event('change', {bubbles: true}));
  return 'ok';
}))JS";

constexpr const char* kWebTapScript = R"JS((function (text) {
  const shown = e => (e.innerText || e.value || '').trim();
  const target = Array.from(document.querySelectorAll('button, a, input[type=submit], input[type=button]'))
                     .find(e => shown(e) === text);
  if (!target) return 'nothing shows ' + text;
  target.click();
  return 'ok';
}))JS";

}  // namespace

bool ScriptRunner::webCommand(const ScriptCommand& command) {
  const char* name = command.kind == ScriptCommand::Kind::webType ? "web-type" : "web-tap";
  auto page = driver_.first<ui::WebView>();
  ui::WebEngine* engine = page ? page->engine() : nullptr;
  if (!engine) {
    out_ << name << ": no page of a real web engine is on screen (--web-engine webkit)\n";
    return false;
  }
  const std::string script = command.kind == ScriptCommand::Kind::webType
                                 ? std::string(kWebTypeScript) + "(" + Json(command.field).dump() + ", " +
                                       Json(command.text).dump() + ")"
                                 : std::string(kWebTapScript) + "(" + Json(command.text).dump() + ")";
  std::optional<std::optional<std::string>> answer;
  engine->evaluateScript(script,
                         [&answer](std::optional<std::string> result) { answer = std::move(result); });
  if (!base::RunLoop::main().runUntil([&] { return answer.has_value(); }, kExpectTimeout)) {
    out_ << name << ": the page did not answer\n";
    return false;
  }
  if (*answer != "ok") {
    out_ << name << ": " << answer->value_or("the page's script failed") << "\n";
    return false;
  }
  return true;
}

bool ScriptRunner::expect(const std::string& text) {
  auto shows = [&] {
    if (driver_.showsText(text)) return true;
    // A real page's text counts as on screen while its web view is.
    auto page = driver_.first<ui::WebView>();
    return page && page->engine() && page->pageText().find(text) != std::string::npos;
  };
  if (base::RunLoop::main().runUntil(shows, kExpectTimeout)) return true;
  out_ << "expect: \"" << text << "\" did not come on screen\n";
  return false;
}

bool ScriptRunner::shot(const std::string& name) {
  std::filesystem::path path =
      shotsDir_.empty() ? std::filesystem::path(".") : std::filesystem::path(shotsDir_);
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  path /= name.ends_with(".png") ? name : name + ".png";
  const bool written =
      shotWriter_ ? shotWriter_(path.string())
                  : render::writeScreenPNG(driver_.windows(), path.string(), ui::Screen::main().scale());
  if (!written) {
    out_ << "shot: cannot write " << path.string() << "\n";
    return false;
  }
  out_ << "shot: " << path.string() << "\n";
  return true;
}

bool ScriptRunner::pickPhoto(const std::string& name) {
  auto result = driver_.tryPickPhoto(name);
  if (!result.tapped) out_ << "pick-photo: " << result.reason << "\n";
  return result.tapped;
}

bool ScriptRunner::shareTarget(const std::string& title) {
  auto result = driver_.tryChooseShareTarget(title);
  if (!result.tapped) out_ << "share-target: " << result.reason << "\n";
  return result.tapped;
}

namespace {

// The tab frame at the root of the key window, or null.
std::shared_ptr<RootTabBarViewController> tabFrame() {
  auto window = ui::Application::shared().keyWindow();
  auto root = window ? window->rootViewController() : nullptr;
  if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root)) {
    root = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front();
  }
  return std::dynamic_pointer_cast<RootTabBarViewController>(root);
}

}  // namespace

bool ScriptRunner::shortcut(unsigned index) {
  auto frame = tabFrame();
  if (!frame) {
    out_ << "shortcut: the tab frame is not on screen\n";
    return false;
  }
  frame->itemButtonTappedAtIndex(index);
  return true;
}

bool ScriptRunner::messages() {
  auto frame = tabFrame();
  if (!frame) {
    out_ << "messages: the tab frame is not on screen\n";
    return false;
  }
  // The tab's login state is what it read when it last appeared, so it must be the tab on screen.
  auto tab = frame->selectedViewController();
  if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tab)) {
    tab = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front();
  }
  auto me = std::dynamic_pointer_cast<ProfileViewController>(tab);
  if (!me || frame->presentedViewController()) {
    out_ << "messages: the Me tab is not on screen; tap 我 first\n";
    return false;
  }
  me->msgAction();
  return true;
}

bool ScriptRunner::pressReturn() {
  if (!ui::Responder::currentFirstResponder()) {
    out_ << "return: no text input is being edited; tap one first\n";
    return false;
  }
  return driver_.pressReturn();
}

bool ScriptRunner::pull() {
  auto result = driver_.tryPullToRefresh();
  if (!result.tapped) out_ << "pull: " << result.reason << "\n";
  return result.tapped;
}

void ScriptRunner::settle() {
  base::RunLoop::main().runUntilIdle(kSettleTimeout);
}

void ScriptRunner::printVisibleTexts() {
  for (auto text : driver_.visibleTexts()) {
    // One line a text, so that a label of several lines is not read as several texts.
    std::replace(text.begin(), text.end(), '\n', ' ');
    out_ << "  " << text << "\n";
  }
  for (const auto& alert : driver_.alerts()) {
    out_ << "  alert \"" << alert.title << "\": " << alert.message;
    for (const auto& button : alert.buttons) out_ << " [" << button << "]";
    out_ << "\n";
  }
}
