/*
 * Carries out a parsed script against the running application and reports the first command that
 * fails. Each command goes through one dispatcher to a handler, and most handlers ask the shared
 * test driver to find and touch a view, while others call the application, the tab frame, the run
 * loop or a page's engine. Whatever they do comes back as one outcome, done or a reason. After a
 * success the main loop runs until the application is idle, so the next command meets a settled
 * screen; after a failure the reason and the visible texts are printed and the run ends.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <utility>

#include "account/ProfileViewController.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/View.h"
#include "platform/ui/web/URLRequest.h"
#include "platform/ui/web/WebView.h"
#include "shell/RootTabBarViewController.h"

// The stream is kept by reference and must outlive the runner.
ScriptRunner::ScriptRunner(std::string shotsDir, std::ostream& out)
    : shotsDir_(std::move(shotsDir)), out_(out) {}

// Settling first lets work left from the start finish before the first command looks at the
// screen. A script without commands succeeds.
int ScriptRunner::run(const Script& script) {
  settle();
  for (const auto& command : script.commands) {
    if (!runOne(command)) return kFailed;
  }
  return kSuccess;
}

// The reason is passed on as it stands, and runOne asserts that a failure has one, so a driver
// call that fails must fill it in.
ScriptRunner::Outcome ScriptRunner::Outcome::of(const testing::TapResult& result) {
  return result.tapped ? ok() : failed(result.reason);
}

// A failure returns before settling, so the texts printed are those on screen when the command
// gave up. The report starts with the command's word and the reason, as in tap: no visible view
// shows "OK", and the script's line number follows.
bool ScriptRunner::runOne(const ScriptCommand& command) {
  const Outcome outcome = runCommand(command);
  if (!outcome.done) {
    assert(!outcome.why.empty() && "a failed command says why");
    out_ << ScriptCommand::nameOf(command.kind) << ": " << outcome.why << "\n";
    out_ << "line " << command.line << " failed; on screen:\n";
    printVisibleTexts();
    return false;
  }
  settle();
  return true;
}

// There is no default case, so a compiler can warn when a new kind is left out. The return after
// the switch answers a value that is none of the listed kinds.
ScriptRunner::Outcome ScriptRunner::runCommand(const ScriptCommand& command) {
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
        // The condition is never true, so the loop keeps serving the application until the seconds
        // have passed.
        base::RunLoop::main().runUntil([] { return false; }, command.seconds);
      }
      return Outcome::ok();
    case Kind::openUrl: {
      auto url = ui::URL::URLWithString(command.text);
      if (!url) return Outcome::failed("not an address: " + command.text);
      application.openURLFromApplication(*url);
      return Outcome::ok();
    }
    case Kind::push:
      application.receiveRemoteNotification(command.payload);
      return Outcome::ok();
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
      return Outcome::of(driver_.tryPullToRefresh());
    case Kind::swipeRow:
    case Kind::selectRow:
    case Kind::tapItem:
    case Kind::check:
    case Kind::uncheck:
    case Kind::flip:
      return runControlCommand(command);
    case Kind::pickPhoto:
      return Outcome::of(driver_.tryPickPhoto(command.text));
    case Kind::shareTarget:
      return Outcome::of(driver_.tryChooseShareTarget(command.text));
    case Kind::webType:
    case Kind::webTap:
      return webCommand(command);
  }
  return Outcome::failed("the runner does not know this command");
}

// Has to cover the same six kinds that runCommand groups together; one added there and not here
// ends in the default failure.
ScriptRunner::Outcome ScriptRunner::runControlCommand(const ScriptCommand& command) {
  using Kind = ScriptCommand::Kind;
  switch (command.kind) {
    case Kind::swipeRow:
      return Outcome::of(driver_.trySwipeRow(command.text));
    case Kind::selectRow:
      return Outcome::of(driver_.trySelectRowInEditing(command.text));
    case Kind::tapItem:
      return Outcome::of(driver_.tryTapGridItem(command.text));
    case Kind::check:
    case Kind::uncheck:
      // Both words share one driver call, and the flag is the state wanted: true for check, false
      // for uncheck.
      return Outcome::of(driver_.trySetCheckBox(command.text, command.kind == Kind::check));
    case Kind::flip:
      return Outcome::of(driver_.tryFlipSwitch(command.text));
    default:
      return Outcome::failed("not a command for lists, grids or form controls");
  }
}

ScriptRunner::Outcome ScriptRunner::tap(const std::string& text) {
  // An alert covers the screen: its buttons are what a person can tap.
  for (const auto& alert : driver_.alerts()) {
    // Action sheets are considered even when they are not marked as on screen; other alerts must
    // be.
    if (!alert.onScreen && !alert.isActionSheet) continue;
    for (const auto& button : alert.buttons) {
      if (button == text) return Outcome::of(driver_.tapAlertButton(text));
    }
  }
  // Reached when no alert considered above has a button of exactly this text. An open alert does
  // not end the command by itself; the driver then decides whether a view can be tapped.
  auto result = driver_.tryTap(text);
  // A text that is not found gets a message that quotes it; other failures keep the driver's own
  // reason.
  if (result.failure == testing::TapFailure::notFound) {
    return Outcome::failed("no visible view shows \"" + text + "\"");
  }
  return Outcome::of(result);
}

ScriptRunner::Outcome ScriptRunner::swipe(const std::string& way) {
  using Direction = testing::Driver::Direction;
  // Left needs no test of its own because parse lets just the four words through.
  Direction direction = Direction::left;
  if (way == "right") direction = Direction::right;
  if (way == "up") direction = Direction::up;
  if (way == "down") direction = Direction::down;
  // The target depends on the way: the driver picks what can move in that direction, so the same
  // screen may give one view for left and another for up.
  auto target = driver_.swipeTarget(direction);
  if (!target) return Outcome::failed("nothing on screen moves when swiped " + way);
  // Asked before the gesture, so a target that cannot be reached fails with the driver's reason
  // and is not swiped.
  auto reachable = driver_.checkTappable(target);
  if (!reachable.tapped) return Outcome::of(reachable);
  return Outcome::of(driver_.swipe(target, direction));
}

ScriptRunner::Outcome ScriptRunner::type(const std::string& text) {
  ui::View* responder = ui::Responder::currentFirstResponderView();
  if (!responder) return Outcome::failed("no text input is being edited; tap one first");
  // The driver gets a shared pointer, which keeps the view alive while typing runs, even if the
  // application drops it in response.
  return Outcome::of(driver_.type(responder->shared_from_this(), text));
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

// The text must equal the whole trimmed caption: Sign in does not match a button showing Sign in
// now. Submit inputs have no inner text, so their value stands in for it. The first match in
// document order is clicked, and the answer is ok or the reason, as in the script above.
constexpr const char* kWebTapScript = R"JS((function (text) {
  const shown = e => (e.innerText || e.value || '').trim();
  const target = Array.from(document.querySelectorAll('button, a, input[type=submit], input[type=button]'))
                     .find(e => shown(e) === text);
  if (!target) return 'nothing shows ' + text;
  target.click();
  return 'ok';
}))JS";

}  // namespace

// Builds a call by putting the arguments in brackets after the function's source, as in (function
// ...)("user", "abc"), then runs the main loop until the engine answers. dump() throws on
// malformed UTF-8, which parse has already refused.
ScriptRunner::Outcome ScriptRunner::webCommand(const ScriptCommand& command) {
  auto page = driver_.first<ui::WebView>();
  ui::WebEngine* engine = page ? page->engine() : nullptr;
  if (!engine) return Outcome::failed("no page of a real web engine is on screen (--web-engine webkit)");
  const std::string script = command.kind == ScriptCommand::Kind::webType
                                 ? std::string(kWebTypeScript) + "(" + Json(command.field).dump() + ", " +
                                       Json(command.text).dump() + ")"
                                 : std::string(kWebTapScript) + "(" + Json(command.text).dump() + ")";
  // Two layers tell two cases apart: the outer one is empty until the engine answers, and the
  // inner one is empty when the answer came without a result.
  std::optional<std::optional<std::string>> answer;
  engine->evaluateScript(script,
                         [&answer](std::optional<std::string> result) { answer = std::move(result); });
  if (!base::RunLoop::main().runUntil([&] { return answer.has_value(); }, kExpectTimeout)) {
    return Outcome::failed("the page did not answer");
  }
  // An empty inner answer is unequal to ok as well, so it lands here and gets the general message,
  // while a text from the page is printed as the reason.
  if (*answer != "ok") return Outcome::failed(answer->value_or("the page's script failed"));
  return Outcome::ok();
}

// Looks again while the main loop runs, for up to kExpectTimeout, so a text that arrives with a
// late answer is still found. On a web page it is enough that the text occurs somewhere within the
// page's text.
ScriptRunner::Outcome ScriptRunner::expect(const std::string& text) {
  auto shows = [&] {
    if (driver_.showsText(text)) return true;
    // A real page's text counts as on screen while its web view is.
    auto page = driver_.first<ui::WebView>();
    return page && page->engine() && page->pageText().find(text) != std::string::npos;
  };
  if (base::RunLoop::main().runUntil(shows, kExpectTimeout)) return Outcome::ok();
  return Outcome::failed("\"" + text + "\" did not come on screen");
}

// The extension is added when it is missing, so home and home.png both write home.png.
ScriptRunner::Outcome ScriptRunner::shot(const std::string& name) {
  std::filesystem::path path =
      shotsDir_.empty() ? std::filesystem::path(".") : std::filesystem::path(shotsDir_);
  std::error_code ignored;
  // The error is dropped because a folder that could not be made shows up as a failed write below,
  // which names the path.
  std::filesystem::create_directories(path, ignored);
  path /= name.ends_with(".png") ? name : name + ".png";
  const bool written =
      shotWriter_ ? shotWriter_(path.string())
                  : render::writeScreenPNG(driver_.windows(), path.string(), ui::Screen::main().scale());
  if (!written) return Outcome::failed("cannot write " + path.string());
  out_ << "shot: " << path.string() << "\n";
  return Outcome::ok();
}

namespace {

// The tab frame at the root of the key window, or null.
std::shared_ptr<RootTabBarViewController> tabFrame() {
  // Where the root is a navigation controller, the frame is looked for at the bottom of its stack,
  // so pages pushed above it do not hide it. A missing window, an empty stack or a root of another
  // type all end as null, since casting a null pointer gives null.
  auto window = ui::Application::shared().keyWindow();
  auto root = window ? window->rootViewController() : nullptr;
  if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root)) {
    root = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front();
  }
  return std::dynamic_pointer_cast<RootTabBarViewController>(root);
}

}  // namespace

// Calls the frame's action directly; parse has already kept the index within 0 to 3.
ScriptRunner::Outcome ScriptRunner::shortcut(unsigned index) {
  auto frame = tabFrame();
  if (!frame) return Outcome::failed("the tab frame is not on screen");
  frame->itemButtonTappedAtIndex(index);
  return Outcome::ok();
}

ScriptRunner::Outcome ScriptRunner::messages() {
  auto frame = tabFrame();
  if (!frame) return Outcome::failed("the tab frame is not on screen");
  // The tab's login state is what it read when it last appeared, so it must be the tab on screen.
  auto tab = frame->selectedViewController();
  if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tab)) {
    tab = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front();
  }
  auto me = std::dynamic_pointer_cast<ProfileViewController>(tab);
  // The cast gives null when another tab is selected, and a controller presented over the frame
  // also counts as the tab not being on screen.
  if (!me || frame->presentedViewController())
    return Outcome::failed("the Me tab is not on screen; tap 我 first");
  me->msgAction();
  return Outcome::ok();
}

ScriptRunner::Outcome ScriptRunner::pressReturn() {
  // A return that ends editing (a multi-line input of a form that takes it so) is pressed as well.
  if (!ui::Responder::currentFirstResponder() || !driver_.pressReturn()) {
    return Outcome::failed("no text input is being edited; tap one first");
  }
  return Outcome::ok();
}

// Whether the loop became idle or the time ran out is not passed on, so an application that stays
// busy delays each command by up to kSettleTimeout but fails none.
void ScriptRunner::settle() {
  base::RunLoop::main().runUntilIdle(kSettleTimeout);
}

void ScriptRunner::printVisibleTexts() {
  // Each text is taken by value because its line breaks are replaced in the copy.
  for (auto text : driver_.visibleTexts()) {
    // One line a text, so that a label of several lines is not read as several texts.
    std::replace(text.begin(), text.end(), '\n', ' ');
    out_ << "  " << text << "\n";
  }
  // Alerts are listed apart with their buttons in brackets, as in alert "Title": message [OK]
  // [Cancel], which shows the words a tap could have used.
  for (const auto& alert : driver_.alerts()) {
    out_ << "  alert \"" << alert.title << "\": " << alert.message;
    for (const auto& button : alert.buttons) out_ << " [" << button << "]";
    out_ << "\n";
  }
}
