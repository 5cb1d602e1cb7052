// Scrolling the older combined list, one screen per frame, with every row's countdown live.
#include <benchmark/benchmark.h>

#include "BrowseScene.h"
#include "invest/FinancialCell.h"
#include "platform/base/Clock.h"
#include "platform/render/Painter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/TableView.h"
#include "transfer/FinancialViewController.h"

namespace {

// The list with its products given directly, as a page answer would give them, each open for a day more.
class FilledList : public FinancialViewController {
 public:
  void fill(int products) {
    Json items = Json::array();
    const double now = base::Clock::current().now();
    for (int i = 0; i < products; ++i) {
      items.push_back({{"id", 1000 + i},
                       {"title", "青岚季盈 QL-" + std::to_string(1000 + i)},
                       {"investmentAmountStr", "5000.00"},
                       {"aprStr", i % 2 ? "12.00" : "9.60"},
                       {"period_unit", i % 3 - 1},
                       {"period", "3"},
                       {"product_name", "季盈"},
                       {"minInvestAmountStr", "100.00"},
                       {"investExpireTimeStr", base::formatDate(now + 86400 + i, "yyyy-MM-dd HH:mm:ss")},
                       {"is_debt", i % 2},
                       {"loan_schedule", std::to_string(i % 100)}});
    }
    takeProducts(Json{{"error", 0}, {"list", items}}, 1);
  }
};

struct ListScene {
  explicit ListScene(int products)
      : list(ui::ViewController::make<FilledList>()),
        scene(ui::NavigationController::initWithRootViewController(list)) {
    list->fill(products);
    scene.window->layoutIfNeeded();
  }
  // Moves the list down by one screen, back to the top at the end, and lets a second pass on the clock
  // so that every visible row ticks.
  void frame() {
    auto table = list->financialtableView();
    double y = table->contentOffset().y + table->bounds().height();
    if (y > table->maximumContentOffset().y) y = 0;
    table->setContentOffset({0, y});
    table->layoutIfNeeded();
    base::RunLoop::main().advance(1.0);
  }
  int runningTimers() const {
    int n = 0;
    for (const auto& cell : list->financialtableView()->visibleCells())
      if (auto row = std::dynamic_pointer_cast<FinancialCell>(cell); row && row->isCounting()) ++n;
    return n;
  }
  std::shared_ptr<FilledList> list;
  bench::BrowseScene scene;
};

// The rows' own work per frame: reuse, fill, restart of the visible rows' countdowns and one tick each.
void BM_CombinedListScrollOneScreenLayout(benchmark::State& state) {
  ListScene s(static_cast<int>(state.range(0)));
  for (auto _ : state) s.frame();
  state.counters["visibleCells"] = static_cast<double>(s.list->financialtableView()->visibleCells().size());
  state.counters["countingRows"] = s.runningTimers();
}
BENCHMARK(BM_CombinedListScrollOneScreenLayout)->Arg(1000)->Unit(benchmark::kMillisecond);

// A whole frame: the scroll, the ticks and painting the 320 × 568 window at scale 2.
void BM_CombinedListScrollOneScreenFrame(benchmark::State& state) {
  ListScene s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    s.frame();
    auto surface = render::paintToSurface(*s.scene.window, 2);
    benchmark::DoNotOptimize(surface.get());
  }
  state.SetLabel("640x1136 px");
}
BENCHMARK(BM_CombinedListScrollOneScreenFrame)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
