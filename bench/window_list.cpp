// The window on a display (run under xvfb-run) over a 1,000-row list dragged by the pointer at scale 2:
// from the pointer's input to the frame presented, and the processor time a frame takes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "DemoScreens.h"
#include "ProcessorTime.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/host/input/InputRouter.h"
#include "platform/host/window/WindowHost.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"

namespace {

void BM_WindowListDragged(benchmark::State& state) {
  std::string error;
  if (!host::WindowHost::connectDisplay(error)) {
    state.SkipWithError(("no display: " + error + " (run under xvfb-run)").c_str());
    return;
  }
  base::Clock::install(std::make_shared<base::ManualClock>(1'796'000'000));
  base::RunLoop::main().reset();
  ui::Application::reset();
  ui::Screen::main().reset();
  auto window = ui::Window::create(ui::Screen::main().bounds());
  window->setRootViewController(demo::makeListNavigation(std::make_shared<demo::Lifecycle>(), 1000));
  window->makeKeyAndVisible();
  window->layoutIfNeeded();
  base::RunLoop::main().runUntilIdle(1.0);
  host::WindowHost::Options options;
  options.scale = 2;
  options.webkit = false;
  auto host = host::WindowHost::open(options, error);
  if (!host) {
    state.SkipWithError(error.c_str());
    return;
  }
  base::RunLoop::main().runUntil([&] { return host->framesPresented() > 0; }, 10.0);
  auto& input = host->input();
  double y = 400;
  input.press({160, y});
  const double cpuBefore = bench::processorSeconds();
  for (auto _ : state) {
    // Up and down by a few rows, so a long run stays inside the list.
    y = y > 200 ? y - 12 : 400;
    const int before = host->framesPresented();
    input.move({160, y});
    host->inputArrived();
    base::RunLoop::main().runUntil([&] { return host->framesPresented() > before; }, 5.0);
  }
  state.counters["cpu_ms"] =
      benchmark::Counter((bench::processorSeconds() - cpuBefore) * 1000, benchmark::Counter::kAvgIterations);
  input.release({160, y});
  host.reset();
  window.reset();
  ui::Application::reset();
  base::RunLoop::main().reset();
}
BENCHMARK(BM_WindowListDragged)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
