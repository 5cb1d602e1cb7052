// The window on a display (run under xvfb-run) with 65,536 characters of Chinese paragraphs in a text
// view being edited: a key from the input router to the frame presented, and the processor time the
// window takes while the caret blinks on its own for the ten seconds after a key. Also a key in one
// paragraph of 65,536 characters (Chinese, or a run with no break opportunity) beside a key in a short
// text: the one should take no more than a 60 Hz frame beyond the other.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "BenchWindow.h"
#include "FeedbackText.h"
#include "ProcessorTime.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/host/input/InputRouter.h"
#include "platform/host/window/WindowHost.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/TextEditor.h"
#include "platform/ui/views/TextView.h"

// Last: X11's headers define words as macros.
#include "XTestKeys.h"

namespace {

using bench::feedback;
using bench::processorSeconds;

// A window over a screen with the long text being edited, on the real clock so the caret blinks.
struct Scene {
  explicit Scene(const std::string& text = feedback(65'536)) {
    base::Clock::install(std::make_shared<base::RealClock>());
    base::RunLoop::main().reset();
    ui::Application::reset();
    ui::Screen::main().reset();
    auto controller = std::make_shared<ui::ViewController>();
    window = ui::Window::create(ui::Screen::main().bounds());
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    box = ui::TextView::create(ui::Rect(10, 80, 300, 300));
    box->setText(text);
    controller->view()->addSubview(box);
    window->layoutIfNeeded();
  }
  ~Scene() {
    box.reset();
    window.reset();
    ui::Application::reset();
    base::RunLoop::main().reset();
  }
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::TextView> box;
};

using bench::openWindow;

// Each key, as `typed` gives it, from the input router to the frame that shows it. Each key comes a
// display refresh after the last frame, as a person's keys do, so the time is the window's own work and
// not a wait for the refresh that follows a frame just shown.
void timeKeys(benchmark::State& state, host::WindowHost& window, const std::function<const char*()>& typed) {
  double cpu = 0;
  for (auto _ : state) {
    base::RunLoop::main().runUntil([] { return false; }, 0.02);
    const int before = window.framesPresented();
    const double cpuBefore = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    window.input().commitText(typed());
    window.inputArrived();
    base::RunLoop::main().runUntil([&] { return window.framesPresented() > before; }, 5.0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu += processorSeconds() - cpuBefore;
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

// Typing one character in the middle of the text, to the frame that shows it.
void BM_WindowLongTextKey(benchmark::State& state) {
  Scene scene;
  auto window = openWindow(state);
  if (!window) return;
  scene.box->becomeFirstResponder();
  scene.box->setSelectedRange({30'000, 0});
  int keys = 0;
  timeKeys(state, *window, [&] { return ++keys % 2 ? "好" : "的"; });
}
// Sixty keys, and a longer run: the first keys after the window opens also pay for the toolkit's first
// uploads to the display.
BENCHMARK(BM_WindowLongTextKey)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_WindowLongTextKey)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(600);

// The same key as a person types it, the same way GTK's own text view is timed (`textview_peer`): 'a'
// through the X server's test extension, from the moment it is sent to the frame clock's after-paint
// that follows the change of the text.
void BM_WindowLongTextKeyByXTest(benchmark::State& state) {
  Scene scene;
  auto window = openWindow(state);
  if (!window) return;
  bench::XTestKeys keys;
  if (!keys.ready()) {
    state.SkipWithError("the display has no test extension (XTest)");
    return;
  }
  scene.box->becomeFirstResponder();
  scene.box->setSelectedRange({30'000, 0});
  // The window lies at the screen's corner where no window manager places it: the pointer over it.
  keys.pointAt(320, 400);
  double cpu = 0;
  for (auto _ : state) {
    base::RunLoop::main().runUntil([] { return false; }, 0.02);
    const std::size_t length = scene.box->text().size();
    int changedAt = -1;
    const double cpuBefore = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    keys.type(XK_a);
    const bool shown = base::RunLoop::main().runUntil(
        [&] {
          if (changedAt < 0 && scene.box->text().size() != length) changedAt = window->paintsFinished();
          return changedAt >= 0 && window->paintsFinished() > changedAt;
        },
        10.0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu += processorSeconds() - cpuBefore;
    if (!shown) {
      state.SkipWithError("the key did not reach the text (is the window under the pointer?)");
      break;
    }
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowLongTextKeyByXTest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

// Letters and digits only, as a pasted token: nowhere a line may break.
std::string unbroken(std::size_t characters) {
  static const char kAlphabet[] = "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm0123456789";
  std::string text;
  for (std::size_t i = 0; i < characters; ++i) text += kAlphabet[(i * 7 + i / 62) % 62];
  return text;
}

// A key in the middle of one paragraph, to the frame that shows it: 0 a short text, 1 one paragraph of
// 65,536 Chinese characters, 2 one run of 65,536 with no break opportunity.
void BM_WindowOneParagraphKey(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string text = kind == 0   ? feedback(100, true)
                           : kind == 1 ? feedback(65'536, true)
                                       : unbroken(65'536);
  Scene scene(text);
  auto window = openWindow(state);
  if (!window) return;
  scene.box->becomeFirstResponder();
  scene.box->setSelectedRange({ui::utf16Length(text) / 2, 0});
  const std::string typed = kind == 2 ? "e" : "好";
  timeKeys(state, *window, [&] { return typed.c_str(); });
}
// Few keys: before the paragraph was cut into pieces, one took seconds.
BENCHMARK(BM_WindowOneParagraphKey)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(12);

// The ten seconds of blinking after a key, the window otherwise idle: its share of one processor.
void BM_WindowLongTextBlinking(benchmark::State& state) {
  Scene scene;
  auto window = openWindow(state);
  if (!window) return;
  scene.box->becomeFirstResponder();
  scene.box->setSelectedRange({30'000, 0});
  double share = 0, threadShare = 0;
  int frames = 0;
  for (auto _ : state) {
    const int keyFrame = window->framesPresented();
    window->input().commitText("好");
    window->inputArrived();
    // From the key's own frame on: the blinking alone.
    base::RunLoop::main().runUntil([&] { return window->framesPresented() > keyFrame; }, 5.0);
    const int framesBefore = window->framesPresented();
    const double cpuBefore = processorSeconds();
    const double threadBefore = processorSeconds(RUSAGE_THREAD);
    const auto start = std::chrono::steady_clock::now();
    base::RunLoop::main().runUntil([] { return false; }, ui::CaretBlink::kTimeout);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    share += (processorSeconds() - cpuBefore) / wall * 100;
    threadShare += (processorSeconds(RUSAGE_THREAD) - threadBefore) / wall * 100;
    frames += window->framesPresented() - framesBefore;
  }
  state.counters["cpu_percent"] = benchmark::Counter(share, benchmark::Counter::kAvgIterations);
  state.counters["main_thread_percent"] = benchmark::Counter(threadShare, benchmark::Counter::kAvgIterations);
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowLongTextBlinking)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
