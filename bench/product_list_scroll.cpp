// Scrolling the market's product list, one screen per frame.
#include <benchmark/benchmark.h>

#include "BrowseScene.h"
#include "invest/A3TwoViewController.h"
#include "platform/render/Painter.h"
#include "platform/ui/views/TableView.h"

namespace {

// The product list with its rows given directly, as a page answer would give them.
class FilledList : public A3TwoViewController {
 public:
  void fill(int products) {
    Json items = Json::array();
    for (int i = 0; i < products; ++i) {
      items.push_back({{"id", 1000 + i},
                       {"title", "青岚季盈 QL-" + std::to_string(1000 + i)},
                       {"aprStr", i % 2 ? "12.00%" : "9.60%"},
                       {"period_unit", i % 3 - 1},
                       {"period", "3"},
                       {"loan_schedule", std::to_string(i % 160)},
                       {"minInvestAmountStr", "100.00"}});
    }
    takeItems(items, Json::object(), true);
    tableView()->reloadData();
  }
};

struct ListScene {
  explicit ListScene(int products) : list(ui::ViewController::make<FilledList>()), scene(list) {
    list->fill(products);
    scene.window->layoutIfNeeded();
  }
  // Moves the list down by one screen, back to the top at the end.
  void scrollOneScreen() {
    auto table = list->tableView();
    const double screen = table->bounds().height();
    double y = table->contentOffset().y + screen;
    if (y > table->maximumContentOffset().y) y = 0;
    table->setContentOffset({0, y});
    table->layoutIfNeeded();
  }
  std::shared_ptr<FilledList> list;
  bench::BrowseScene scene;
};

// The rows' own work per frame: reusing cells and filling them with new products.
void BM_ProductListScrollOneScreenLayout(benchmark::State& state) {
  ListScene s(static_cast<int>(state.range(0)));
  for (auto _ : state) s.scrollOneScreen();
  state.counters["visibleCells"] = static_cast<double>(s.list->tableView()->visibleCells().size());
}
BENCHMARK(BM_ProductListScrollOneScreenLayout)->Arg(1000)->Unit(benchmark::kMillisecond);

// A whole frame: the scroll, its layout, and painting the 320 × 568 window at scale 2.
void BM_ProductListScrollOneScreenFrame(benchmark::State& state) {
  ListScene s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    s.scrollOneScreen();
    auto surface = render::paintToSurface(*s.scene.window, 2);
    benchmark::DoNotOptimize(surface.get());
  }
  state.SetLabel("640x1136 px");
}
BENCHMARK(BM_ProductListScrollOneScreenFrame)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
