// Reloading a table and laying it out: the cost should follow the rows on screen, not the rows in the
// table. Also one scroll step of a screenful of rows with labels.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/views/TableView.h"

namespace {

// Lays out a 320 by 568 table whose rows are made up from their index, so that just the row count
// and the height rule vary. Fixture connects the source, the delegate and the cell factory and
// does the first layout untimed. Each benchmark then changes the table and calls layoutIfNeeded
// within the timed loop, so the layout that follows the change is part of the figure. Fixture also
// installs a process-wide clock and takes it away at its end, so two of them should not overlap.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int count = 0;
  bool variableHeights = false;
  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) override { return 1; }
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) override { return count; }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tv,
                                                                    const ui::IndexPath& ip) override {
    auto cell = tv->dequeueReusableCellWithIdentifierForIndexPath("Cell", ip);
    // A dequeued cell may have shown another row before, so its text is set each time.
    cell->textLabel()->setText("第 " + std::to_string(ip.row) + " 行");
    return cell;
  }
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                          const ui::IndexPath& ip) override {
    // Variable heights repeat every three rows: rows 0, 1 and 2 give 44, 45 and 46, and row 3
    // gives 44 again.
    return variableHeights ? 44.0 + ip.row % 3 : ui::kTableViewAutomaticDimension;
  }
};

struct Fixture {
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<ui::TableView> table = ui::TableView::create(ui::Rect(0, 0, 320, 568));
  explicit Fixture(int count, bool variable) {
    base::Clock::install(std::make_shared<base::ManualClock>());
    rows->count = count;
    rows->variableHeights = variable;
    // The factory has to be registered before the layout below, because the data source dequeues
    // its cells under this identifier.
    table->registerCellFactoryForCellReuseIdentifier(
        [](const std::string& id) {
          return ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, id);
        },
        "Cell");
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->layoutIfNeeded();
  }
  ~Fixture() { base::Clock::install(nullptr); }
};

void BM_ReloadAndLayout(benchmark::State& state) {
  // The first argument is the row count and the second picks the height rule: {10000, 1} means
  // 10,000 rows with heights from the delegate.
  Fixture f(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    f.table->reloadData();
    f.table->layoutIfNeeded();
    benchmark::DoNotOptimize(f.table->visibleCells().size());
  }
  state.SetLabel(state.range(1) ? "heights from the delegate" : "fixed row height");
}
BENCHMARK(BM_ReloadAndLayout)
    ->Args({100, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_ScrollOneScreen(benchmark::State& state) {
  Fixture f(10000, false);
  double y = 0;
  for (auto _ : state) {
    // Moves down by one table height and returns to the top past 44 * 9000 = 396,000. The last
    // offset is 697 * 568 = 395,896; the next would be 396,464, so it becomes 0. At 44 points a
    // row this stays short of the end of the 10,000 rows.
    y = y + 568 > 44 * 9000 ? 0 : y + 568;
    f.table->setContentOffset({0, y});
    f.table->layoutIfNeeded();
  }
}
BENCHMARK(BM_ScrollOneScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
