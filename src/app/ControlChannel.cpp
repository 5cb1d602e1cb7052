/*
 * Reads commands from standard input line by line, runs them one at a time and writes one answer
 * for each. onReadable collects bytes into pending_ and complete lines into lines_; runQueued
 * empties that queue through runLine. A command may run the main loop while it waits, so
 * onReadable can be entered again in the middle of it; running_ keeps such a call from starting a
 * second command. Answers carry the line's number, counted from 1, so the sender can match them to
 * its commands.
 */
#include "app/ControlChannel.h"

#include <fcntl.h>
#include <unistd.h>

#include "app/Program.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/web/WebView.h"

#include <sstream>

ControlChannel::ControlChannel(ScriptRunner& runner, FrontEnd& frontEnd, std::ostream& out)
    : runner_(runner), frontEnd_(frontEnd), out_(out) {
  const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
  // A read must not block the main loop, which also serves the window. The other flags are kept,
  // and nothing is changed if they cannot be read.
  if (flags >= 0) ::fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
  watch_ = base::RunLoop::main().watchFd(STDIN_FILENO, base::RunLoop::kRead, [this](short) { onReadable(); });
}

ControlChannel::~ControlChannel() {
  // The watch calls back into this object, so it has to end before the members go.
  watch_.cancel();
}

void ControlChannel::onReadable() {
  char buffer[4096];
  // Takes at most one buffer for each call and then returns to the loop. A line may be spread over
  // several calls, which is why pending_ and discarding_ are members.
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n == 0) {
    // The other end is gone; the window stays until it is closed.
    watch_.cancel();
    return;
  }
  // Nothing to read just now, or an error: the watch stays for the next time.
  if (n < 0) return;
  for (ssize_t i = 0; i < n; ++i) {
    const char c = buffer[i];
    if (c == '\n') {
      // An overlong line is queued as an empty entry rather than dropped, so that it still gets a
      // number and a failure answer in its turn.
      lines_.push_back(discarding_ ? std::nullopt : std::optional<std::string>(std::move(pending_)));
      discarding_ = false;
      pending_.clear();
    } else if (!discarding_) {
      pending_.push_back(c);
      // A line of exactly kMaxLine bytes is still accepted. One byte more throws away what was
      // collected, and the rest is skipped up to the newline, so memory use stays bounded.
      if (pending_.size() > kMaxLine) {
        pending_.clear();
        discarding_ = true;
      }
    }
  }
  // A command runs the loop itself (waits, expectations); lines that come meanwhile queue behind it.
  if (!running_) runQueued();
}

void ControlChannel::runQueued() {
  running_ = true;
  // The queue is looked at again after every command, so lines that arrived during one are run
  // here too.
  while (!lines_.empty()) {
    std::optional<std::string> line = std::move(lines_.front());
    lines_.pop_front();
    ++count_;
    // This reason stands only for a line that was too long; runLine puts its own in place whenever
    // it fails.
    std::string why = "the line is longer than " + std::to_string(kMaxLine) + " bytes";
    std::string answer;
    if (line && runLine(*line, answer, why)) {
      // Each answer text begins with a space, giving for example "ok 2 at 160 120". endl flushes,
      // so a program waiting at the other end of a pipe gets it at once.
      out_ << "ok " << count_ << answer << std::endl;
    } else {
      out_ << "failed " << count_ << ": " << why << std::endl;
    }
  }
  running_ = false;
}

namespace {

// The name of the page's focused control: a field's name (never what is typed in it), else its text; nothing
// where no control of the page has the focus.
constexpr const char* kPageFocusScript = R"JS((function () {
  const e = document.activeElement;
  if (!document.hasFocus() || !e || e === document.body) return '';
  if (e.tagName === 'INPUT' || e.tagName === 'SELECT' || e.tagName === 'TEXTAREA') return e.name || e.id;
  return (e.innerText || e.value || e.id || e.tagName).trim();
})())JS";

}  // namespace

bool ControlChannel::focusAnswer(std::string& answer, std::string& why) {
  auto& keyboard = ui::KeyboardFocus::shared();
  if (keyboard.isPageFocused()) {
    auto* page = dynamic_cast<ui::WebView*>(keyboard.focusedView().get());
    ui::WebEngine* engine = page ? page->engine() : nullptr;
    // The outer optional tells whether the script has answered, the inner one whether it gave a
    // text. An answer without a text is thus not mistaken for silence.
    std::optional<std::optional<std::string>> name;
    if (engine)
      engine->evaluateScript(kPageFocusScript, [&name](std::optional<std::string> result) { name = result; });
    // Runs the loop until the callback has filled the name or the limit is reached; without an
    // engine there is nothing to wait for.
    if (!engine || !base::RunLoop::main().runUntil([&] { return name.has_value(); }, 5.0)) {
      why = "the page did not answer";
      return false;
    }
    answer = " page " + name->value_or("");
    return true;
  }
  const auto element = keyboard.focusedElement(ui::accessibilityWindows());
  if (!element) {
    answer = " none";
    return true;
  }
  // The first word tells whether a focus ring is showing around the element.
  answer = std::string(keyboard.ringFrame() ? " ring " : " unringed ") + element->label;
  return true;
}

// The channel's own words are tried first and anything else is parsed as script. Each path that
// returns false sets why, on which runQueued relies.
bool ControlChannel::runLine(const std::string& line, std::string& answer, std::string& why) {
  const bool every = line.starts_with("where-all ");
  if (every || line.starts_with("where ")) {
    // A person aims once a screen that is changing has settled: a click during the change goes nowhere.
    driver_.waitForTransitions();
    const std::string text = line.substr(every ? 10 : 6);
    auto views = driver_.findAll(text);
    if (views.empty()) {
      why = "no visible view shows \"" + text + "\"";
      return false;
    }
    // "where" answers for the first view found, "where-all" for every one, separated by commas.
    if (!every) views.resize(1);
    std::ostringstream at;
    at << " at";
    for (std::size_t i = 0; i < views.size(); ++i) {
      const auto& view = views[i];
      const ui::Rect r = view->convertRectToView(view->bounds(), nullptr);
      const ui::Point origin = view->window() ? view->window()->frame().origin : ui::Point{};
      // Gives the centre of the view, moved by its window's origin: a 280x40 view at 20, 100 in a
      // window at 0, 0 answers "at 160 120".
      at << (i ? ", " : " ") << origin.x + r.x() + r.width() / 2 << " " << origin.y + r.y() + r.height() / 2;
    }
    answer = at.str();
    return true;
  }
  if (line == "caret") {
    // Where the caret of the input being edited stands, as `where` answers a text.
    ui::TextInput* text_input = ui::TextInput::beingEdited();
    const ui::Rect caret = text_input ? text_input->caretRect() : ui::Rect();
    ui::View* input = text_input ? &text_input->textInputView() : nullptr;
    // An input whose caret has an empty rectangle is answered like no input at all, since there is
    // no place to report.
    if (!input || caret.isEmpty()) {
      why = "no text input is being edited";
      return false;
    }
    const ui::Rect r = input->convertRectToView(caret, nullptr);
    const ui::Point origin = input->window() ? input->window()->frame().origin : ui::Point{};
    std::ostringstream at;
    at << " at " << origin.x + r.midX() << " " << origin.y + r.midY();
    answer = at.str();
    return true;
  }
  if (line == "focus") return focusAnswer(answer, why);
  if (line == "minimize" || line == "restore") {
    frontEnd_.setMinimized(line == "minimize");
    return true;
  }
  if (line.starts_with("im-commit ")) {
    frontEnd_.commitInputMethodText(line.substr(10));
    return true;
  }
  if (line == "preedit" || line.starts_with("preedit ")) {
    // The bare word, with or without its space, passes an empty text; "preedit ni" passes "ni".
    frontEnd_.showInputMethodPreedit(line.size() > 8 ? line.substr(8) : std::string());
    return true;
  }
  if (line.starts_with("clipboard ")) {
    frontEnd_.setClipboardText(line.substr(10));
    return true;
  }
  if (line == "close") {
    frontEnd_.requestClose();
    return true;
  }
  if (line.starts_with("frame ")) {
    const std::string path = line.substr(6);
    if (frontEnd_.writeFrame(path)) return true;
    why = "no frame to write to " + path;
    return false;
  }
  auto parsed = Script::parse(line);
  if (!parsed.ok()) {
    why = parsed.error;
    return false;
  }
  // A line may hold several commands. The first to fail ends the line, and those before it have
  // already taken effect.
  for (const auto& command : parsed.script->commands) {
    if (!runner_.runOne(command)) {
      why = "see the lines above";
      return false;
    }
  }
  return true;
}
