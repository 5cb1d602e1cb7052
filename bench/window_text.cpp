// The window on a display (run under xvfb-run) with 65,536 characters of Chinese paragraphs in a text
// view being edited: a key from the input router to the frame presented, and the processor time the
// window takes while the caret blinks on its own for the ten seconds after a key.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "ProcessorTime.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/host/InputRouter.h"
#include "platform/host/WindowHost.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

std::string feedback(std::size_t characters) {
  static const char* const words[] = {"借款", "人的", "还款",   "计划", "每月", "按时", "到账",
                                      "，",   "请问", "为什么", "没有", "收到", "。"};
  std::string text;
  std::size_t count = 0, inParagraph = 0, word = 0;
  while (count < characters) {
    if (inParagraph >= 120) {
      text += '\n';
      ++count;
      inParagraph = 0;
      continue;
    }
    const std::string piece = words[word++ % 13];
    for (std::size_t i = 0; i < piece.size() && count < characters; i += 3, ++count, ++inParagraph)
      text.append(piece, i, 3);
  }
  return text;
}

using bench::processorSeconds;

// A window over a screen with the long text being edited, on the real clock so the caret blinks.
struct Scene {
  Scene() {
    base::Clock::install(std::make_shared<base::RealClock>());
    base::RunLoop::main().reset();
    ui::Application::reset();
    ui::Screen::main().reset();
    auto controller = std::make_shared<ui::ViewController>();
    window = ui::Window::create(ui::Screen::main().bounds());
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    box = ui::TextView::create(ui::Rect(10, 80, 300, 300));
    box->setText(feedback(65'536));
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

std::unique_ptr<host::WindowHost> openWindow(benchmark::State& state) {
  std::string error;
  if (!host::WindowHost::connectDisplay(error)) {
    state.SkipWithError(("no display: " + error + " (run under xvfb-run)").c_str());
    return nullptr;
  }
  host::WindowHost::Options options;
  options.webkit = false;
  options.scale = 2;
  auto window = host::WindowHost::open(options, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  base::RunLoop::main().runUntil([&] { return window->framesPresented() > 0; }, 10.0);
  return window;
}

// Typing one character in the middle of the text, to the frame that shows it. Each key comes a display
// refresh after the last frame, as a person's keys do, so the time is the window's own work and not a
// wait for the refresh that follows a frame just shown.
void BM_WindowLongTextKey(benchmark::State& state) {
  Scene scene;
  auto window = openWindow(state);
  if (!window) return;
  scene.box->becomeFirstResponder();
  scene.box->setSelectedRange({30'000, 0});
  int keys = 0;
  double cpu = 0;
  for (auto _ : state) {
    base::RunLoop::main().runUntil([] { return false; }, 0.02);
    const int before = window->framesPresented();
    const double cpuBefore = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    window->input().commitText(++keys % 2 ? "好" : "的");
    window->inputArrived();
    base::RunLoop::main().runUntil([&] { return window->framesPresented() > before; }, 5.0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu += processorSeconds() - cpuBefore;
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowLongTextKey)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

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
