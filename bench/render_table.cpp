// Painting the demonstration table screen and laying out long tables.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/render/Painter.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "tests/platform/testing/DemoScreens.h"

namespace {

// The application with the three tabs on screen, the list of `rows` rows in front.
struct Scene {
  explicit Scene(int rows) {
    base::Clock::install(std::make_shared<base::ManualClock>());
    base::RunLoop::main().reset();
    ui::Application::reset();
    ui::Screen::main().reset();
    tabs = demo::DemoTabBarController::create(std::make_shared<demo::Lifecycle>(), rows);
    window = ui::Window::create(ui::Screen::main().bounds());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }
  ~Scene() {
    window.reset();
    tabs.reset();
    ui::Application::reset();
    base::RunLoop::main().reset();
  }
  std::shared_ptr<demo::DemoTabBarController> tabs;
  std::shared_ptr<ui::Window> window;
};

// One frame: the whole 320 × 568 window at scale 2 (640 × 1136 pixels) into a new surface.
void BM_PaintTableScreen(benchmark::State& state) {
  Scene scene(1000);
  for (auto _ : state) {
    auto surface = render::paintToSurface(*scene.window, 2);
    benchmark::DoNotOptimize(surface.get());
  }
  state.SetLabel("640x1136 px");
}
BENCHMARK(BM_PaintTableScreen)->Unit(benchmark::kMillisecond);

// reloadData and the layout that follows, with the list scrolled to its middle; the cost should follow
// the rows on screen, not the rows in the table.
void BM_ReloadAndLayout(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Scene scene(rows);
  auto table = scene.tabs->list()->tableView();
  table->setContentOffset({0, rows / 2 * demo::ProjectListController::kRowHeight});
  table->layoutIfNeeded();
  for (auto _ : state) {
    table->reloadData();
    table->layoutIfNeeded();
  }
  state.counters["visibleCells"] = static_cast<double>(table->visibleCells().size());
}
BENCHMARK(BM_ReloadAndLayout)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Scrolling by one row and laying out: the steady cost of a scrolled frame.
void BM_ScrollOneRowAndLayout(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Scene scene(rows);
  auto table = scene.tabs->list()->tableView();
  double y = 0;
  const double last = table->maximumContentOffset().y;
  for (auto _ : state) {
    y += demo::ProjectListController::kRowHeight;
    if (y > last) y = 0;
    table->setContentOffset({0, y});
    table->layoutIfNeeded();
  }
}
BENCHMARK(BM_ScrollOneRowAndLayout)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
