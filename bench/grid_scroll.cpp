// Scrolling a grid of cards three to a row, one screen per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/render/Painter.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "tests/platform/testing/DemoGrid.h"

namespace {

struct GridScene {
  explicit GridScene(int items) {
    base::Clock::install(std::make_shared<base::ManualClock>());
    base::RunLoop::main().reset();
    ui::Application::reset();
    ui::Screen::main().reset();
    grid = demo::GridController::create(items);
    window = ui::Window::create(ui::Screen::main().bounds());
    window->setRootViewController(grid);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }
  ~GridScene() {
    window.reset();
    grid.reset();
    ui::Application::reset();
    base::RunLoop::main().reset();
  }
  // Moves the grid down by one screen, back to the top at the end.
  void scrollOneScreen() {
    auto view = grid->collectionView();
    double y = view->contentOffset().y + view->bounds().height();
    if (y > view->maximumContentOffset().y) y = 0;
    view->setContentOffset({0, y});
    view->layoutIfNeeded();
  }
  std::shared_ptr<demo::GridController> grid;
  std::shared_ptr<ui::Window> window;
};

// The grid's own work per frame: finding the items in view, reusing cells and filling them. The item
// count varies so that the cost can be seen to follow the items in view, not the total.
void BM_GridScrollOneScreenLayout(benchmark::State& state) {
  GridScene s(static_cast<int>(state.range(0)));
  for (auto _ : state) s.scrollOneScreen();
  state.counters["visibleCells"] = static_cast<double>(s.grid->collectionView()->visibleCells().size());
  state.counters["cellsMade"] = static_cast<double>(s.grid->collectionView()->cellsMade());
}
BENCHMARK(BM_GridScrollOneScreenLayout)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole frame: the scroll, its layout, and painting the 320 × 568 window at scale 2.
void BM_GridScrollOneScreenFrame(benchmark::State& state) {
  GridScene s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    s.scrollOneScreen();
    auto surface = render::paintToSurface(*s.window, 2);
    benchmark::DoNotOptimize(surface.get());
  }
  state.SetLabel("640x1136 px");
}
BENCHMARK(BM_GridScrollOneScreenFrame)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
