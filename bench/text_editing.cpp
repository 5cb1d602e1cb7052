// One key in a text input through the window's own road (the input router), with the layout and the
// painting of the frame that shows it: typing, Backspace, the arrows, a click and Shift+End/Home in a
// text view holding 100 to 65,536 characters of Latin or Chinese paragraphs, or one paragraph of that
// many (Chinese with or without punctuation, or a run with no break opportunity, as a pasted token), and
// in a field holding 255. A key should cost about the same whatever the length and however long its
// paragraph, and well under a 60 Hz frame.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/host/input/InputRouter.h"
#include "platform/render/Painter.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextView.h"

namespace {

using Key = host::InputRouter::Key;

enum class Script { latin, chinese, chineseParagraph, unpunctuated, unbroken };
enum class Action { insert, backspace, arrows, click, shiftEnd };

// `characters` characters of paragraphs of 40 to 300 characters, as a long piece of feedback reads.
std::string paragraphs(Script script, std::size_t characters) {
  if (script == Script::unbroken) {
    // Letters and digits only, as base64 without its padding: nowhere a line may break.
    static const char kAlphabet[] = "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm0123456789";
    std::string text;
    for (std::size_t i = 0; i < characters; ++i) text += kAlphabet[(i * 7 + i / 62) % 62];
    return text;
  }
  static const char* const latin[] = {"lending ", "the ", "escrow ",   "account ", "repays ", "monthly, ",
                                      "and ",     "a ",   "borrower ", "asks ",    "why. "};
  static const char* const chinese[] = {"借款", "人的", "还款",   "计划", "每月", "按时", "到账",
                                        "，",   "请问", "为什么", "没有", "收到", "。"};
  std::string text;
  std::size_t count = 0, inParagraph = 0, word = 0, paragraph = 0;
  const std::size_t lengths[] = {120, 40, 300, 80, 200, 60};
  while (count < characters) {
    const bool oneParagraph = script == Script::chineseParagraph || script == Script::unpunctuated;
    if (!oneParagraph && inParagraph >= lengths[paragraph % 6]) {
      text += '\n';
      ++count;
      ++paragraph;
      inParagraph = 0;
      continue;
    }
    const std::string piece = script == Script::latin ? latin[word % 11] : chinese[word % 13];
    ++word;
    // Chinese without punctuation: every later wrap moves with a key, however far the paragraph runs.
    if (script == Script::unpunctuated && (piece == "，" || piece == "。")) continue;
    for (std::size_t i = 0; i < piece.size() && count < characters;) {
      const std::size_t n = ui::utf8CharacterLength(piece, i);
      text.append(piece, i, n);
      i += n;
      ++count;
      ++inParagraph;
    }
  }
  return text;
}

// A window with the input in it, being edited, the caret in the middle of the text, and a picture of
// the input to paint into.
class Scene {
 public:
  Scene(bool field, const std::string& text) {
    base::Clock::install(std::make_shared<base::ManualClock>());
    base::RunLoop::main().reset();
    ui::Application::reset();
    ui::Screen::main().reset();
    window_ = ui::Window::create(ui::Screen::main().bounds());
    if (field) {
      auto f = ui::TextField::create(ui::Rect(10, 80, 300, 40));
      f->setBorderStyle(ui::TextBorderStyle::roundedRect);
      input_ = f;
    } else {
      input_ = ui::TextView::create(ui::Rect(10, 80, 300, 300));
    }
    window_->addSubview(input_);
    window_->makeKeyAndVisible();
    text_ = text;
    const ui::Rect frame = input_->frame();
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(frame.width() * 2),
                                          static_cast<int>(frame.height() * 2));
    reset();
  }
  ~Scene() {
    cairo_surface_destroy(surface_);
    input_.reset();
    window_.reset();
    ui::Application::reset();
    base::RunLoop::main().reset();
  }

  // The text as it began, the caret in its middle.
  void reset() {
    setText(text_);
    input_->becomeFirstResponder();
    const std::size_t middle = ui::utf16Length(text_) / 2;
    if (auto* f = field()) f->setSelectedRange({middle, 0});
    if (auto* v = view()) v->setSelectedRange({middle, 0});
    frame();
  }

  ui::TextField* field() { return dynamic_cast<ui::TextField*>(input_.get()); }
  ui::TextView* view() { return dynamic_cast<ui::TextView*>(input_.get()); }
  // In bytes: counting characters would cost the benchmark a pass over the text at each key.
  std::size_t length() { return field() ? field()->text().size() : view()->text().size(); }
  host::InputRouter& input() { return router_; }
  // A point inside the input, in screen points, at `share` of its width and the middle of its height.
  ui::Point pointAt(double xShare, double yShare) {
    const ui::Rect r = input_->frame();
    return {r.x() + r.width() * xShare, r.y() + r.height() * yShare};
  }

  // What the window does after a key: lays the window out and paints the input.
  void frame() {
    window_->layoutIfNeeded();
    cairo_t* cr = cairo_create(surface_);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, 2, 2);
    render::paintView(cr, *input_);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }

 private:
  void setText(const std::string& text) {
    if (auto* f = field()) f->setText(text);
    if (auto* v = view()) v->setText(text);
  }

  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::View> input_;
  host::InputRouter router_;
  std::string text_;
  cairo_surface_t* surface_ = nullptr;
};

void runKeys(benchmark::State& state, bool field, Script script, Action action) {
  const auto characters = static_cast<std::size_t>(state.range(0));
  std::string text = paragraphs(script, characters);
  // A field's one line holds no line breaks.
  if (field) std::replace(text.begin(), text.end(), '\n', ' ');
  Scene scene(field, text);
  const std::string typed = script == Script::latin || script == Script::unbroken ? "e" : "款";
  const std::size_t start = scene.length();
  std::size_t keys = 0;
  // Under callgrind (--collect-atstart=no) only the keys and their frames count, never the setting up:
  // its instructions over `keys_counted` are a key's, steady where the time is not.
  static std::size_t counted = 0;
  for (auto _ : state) {
    CALLGRIND_TOGGLE_COLLECT;
    ++counted;
    auto& input = scene.input();
    const bool odd = (keys++ & 1) != 0;
    switch (action) {
      case Action::insert:
        // A field at its bound takes no more: it types and takes back in turn.
        if (field && odd) {
          input.pressKey(Key::backspace);
        } else {
          input.commitText(typed);
        }
        break;
      case Action::backspace:
        if (field && odd) {
          input.commitText(typed);
        } else {
          input.pressKey(Key::backspace);
        }
        break;
      case Action::arrows:
        input.pressKey(odd ? Key::left : Key::right);
        break;
      case Action::click: {
        const ui::Point at = scene.pointAt(odd ? 0.3 : 0.7, 0.5);
        input.press(at);
        input.release(at);
        break;
      }
      case Action::shiftEnd:
        input.pressKey(odd ? Key::home : Key::end, true);
        break;
    }
    scene.frame();
    CALLGRIND_TOGGLE_COLLECT;
    // Typed or deleted far from where it began, the text starts again, untimed.
    const std::size_t now = scene.length();
    if (now > start + 192 || now + 192 < start) {
      state.PauseTiming();
      scene.reset();
      state.ResumeTiming();
    }
  }
  state.counters["chars"] = static_cast<double>(characters);
  state.counters["keys_counted"] = static_cast<double>(counted);
}

void textViewSizes(benchmark::internal::Benchmark* b) {
  for (int n : {100, 1'000, 10'000, 65'536}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

#define TEXT_VIEW_BENCH(name, script, action) \
  void name(benchmark::State& state) {        \
    runKeys(state, false, script, action);    \
  }                                           \
  BENCHMARK(name)->Apply(textViewSizes)

TEXT_VIEW_BENCH(BM_TextViewInsertLatin, Script::latin, Action::insert);
TEXT_VIEW_BENCH(BM_TextViewInsertChinese, Script::chinese, Action::insert);
TEXT_VIEW_BENCH(BM_TextViewBackspaceLatin, Script::latin, Action::backspace);
TEXT_VIEW_BENCH(BM_TextViewBackspaceChinese, Script::chinese, Action::backspace);
TEXT_VIEW_BENCH(BM_TextViewArrowsLatin, Script::latin, Action::arrows);
TEXT_VIEW_BENCH(BM_TextViewArrowsChinese, Script::chinese, Action::arrows);
TEXT_VIEW_BENCH(BM_TextViewClickLatin, Script::latin, Action::click);
TEXT_VIEW_BENCH(BM_TextViewClickChinese, Script::chinese, Action::click);
TEXT_VIEW_BENCH(BM_TextViewShiftEndLatin, Script::latin, Action::shiftEnd);
TEXT_VIEW_BENCH(BM_TextViewShiftEndChinese, Script::chinese, Action::shiftEnd);

void oneParagraphSizes(benchmark::internal::Benchmark* b) {
  for (int n : {10'000, 65'536}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

#define ONE_PARAGRAPH_BENCH(name, script, action) \
  void name(benchmark::State& state) {            \
    runKeys(state, false, script, action);        \
  }                                               \
  BENCHMARK(name)->Apply(oneParagraphSizes)

ONE_PARAGRAPH_BENCH(BM_OneParagraphInsertChinese, Script::chineseParagraph, Action::insert);
ONE_PARAGRAPH_BENCH(BM_OneParagraphInsertUnpunctuated, Script::unpunctuated, Action::insert);
ONE_PARAGRAPH_BENCH(BM_OneParagraphInsertUnbroken, Script::unbroken, Action::insert);
ONE_PARAGRAPH_BENCH(BM_OneParagraphBackspaceChinese, Script::chineseParagraph, Action::backspace);
ONE_PARAGRAPH_BENCH(BM_OneParagraphBackspaceUnpunctuated, Script::unpunctuated, Action::backspace);
ONE_PARAGRAPH_BENCH(BM_OneParagraphBackspaceUnbroken, Script::unbroken, Action::backspace);
ONE_PARAGRAPH_BENCH(BM_OneParagraphArrowsChinese, Script::chineseParagraph, Action::arrows);
ONE_PARAGRAPH_BENCH(BM_OneParagraphArrowsUnbroken, Script::unbroken, Action::arrows);
ONE_PARAGRAPH_BENCH(BM_OneParagraphClickChinese, Script::chineseParagraph, Action::click);
ONE_PARAGRAPH_BENCH(BM_OneParagraphClickUnbroken, Script::unbroken, Action::click);

#define FIELD_BENCH(name, script, action) \
  void name(benchmark::State& state) {    \
    runKeys(state, true, script, action); \
  }                                       \
  BENCHMARK(name)->Arg(255)->Unit(benchmark::kMillisecond)

FIELD_BENCH(BM_FieldInsertLatin, Script::latin, Action::insert);
FIELD_BENCH(BM_FieldInsertChinese, Script::chinese, Action::insert);
FIELD_BENCH(BM_FieldBackspaceLatin, Script::latin, Action::backspace);
FIELD_BENCH(BM_FieldArrowsLatin, Script::latin, Action::arrows);
FIELD_BENCH(BM_FieldClickLatin, Script::latin, Action::click);
FIELD_BENCH(BM_FieldClickChinese, Script::chinese, Action::click);
FIELD_BENCH(BM_FieldShiftEndLatin, Script::latin, Action::shiftEnd);

}  // namespace
