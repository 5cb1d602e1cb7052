#include "platform/ui/views/RefreshHeader.h"

#include <gtest/gtest.h>

#include "platform/ui/ControllerTestSupport.h"
#include "platform/ui/views/RefreshFooter.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TableViewCell.h"

namespace ui::testing {
namespace {

class RefreshTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    auto root = screen("R");
    window_->setRootViewController(root);
    list_ = ScrollView::create(Rect(0, 0, 320, 400));
    list_->setContentSize(Size{320, 1000});
    root->view()->addSubview(list_);
  }
  std::shared_ptr<ScrollView> list_;
  int headerActions_ = 0;
  int footerActions_ = 0;
};

TEST_F(RefreshTest, BeginRefreshingRunsTheActionAtOnceAndKeepsTheHeaderInView) {
  auto header = RefreshHeader::addToScrollView(list_, [this] { ++headerActions_; });
  header->beginRefreshing();
  EXPECT_EQ(headerActions_, 1);
  EXPECT_TRUE(header->isRefreshing());
  EXPECT_EQ(list_->contentInset().top, RefreshView::kHeight);
  EXPECT_EQ(list_->contentOffset().y, -RefreshView::kHeight);
  // Asking again while refreshing starts nothing new.
  header->beginRefreshing();
  EXPECT_EQ(headerActions_, 1);

  header->endRefreshing();
  EXPECT_FALSE(header->isRefreshing());
  EXPECT_EQ(list_->contentInset().top, 0);
  EXPECT_EQ(list_->contentOffset().y, 0);
  header->endRefreshing();
  EXPECT_EQ(list_->contentInset().top, 0);
}

TEST_F(RefreshTest, PullingDownPastTheHeaderAndLettingGoRefreshes) {
  auto header = RefreshHeader::addToScrollView(list_, [this] { ++headerActions_; });
  // The content follows half the finger's way past the edge.
  list_->simulateSwipe(Point{0, 100});
  EXPECT_EQ(headerActions_, 0);
  EXPECT_EQ(header->state(), RefreshView::State::idle);
  list_->simulateSwipe(Point{0, 2 * RefreshView::kHeight + 10});
  EXPECT_EQ(headerActions_, 1);
  base::RunLoop::main().runUntilIdle(1.0);
  EXPECT_EQ(list_->contentOffset().y, -RefreshView::kHeight);
  EXPECT_EQ(header->stateLabel()->text(), "正在刷新...");
}

TEST_F(RefreshTest, HiddenHeaderIgnoresPulls) {
  auto header = RefreshHeader::addToScrollView(list_, [this] { ++headerActions_; });
  header->setHidden(true);
  list_->simulateSwipe(Point{0, 300});
  EXPECT_EQ(headerActions_, 0);
}

TEST_F(RefreshTest, TargetActionStopsWithItsTarget) {
  struct Page {
    void reload() { ++*count; }
    int* count;
  };
  auto page = std::make_shared<Page>(Page{&headerActions_});
  auto header = RefreshHeader::addToScrollViewWithTargetAction(list_, page, &Page::reload);
  header->beginRefreshing();
  header->endRefreshing();
  page.reset();
  header->beginRefreshing();
  EXPECT_EQ(headerActions_, 1);
  EXPECT_EQ(header->refreshCount(), 2);
}

TEST_F(RefreshTest, AddingAgainReplacesTheHeader) {
  auto first = RefreshHeader::addToScrollView(list_, [this] { ++headerActions_; });
  auto second = RefreshHeader::addToScrollView(list_, [this] { headerActions_ += 10; });
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(RefreshHeader::headerOf(list_), second);
  list_->simulateSwipe(Point{0, 300});
  EXPECT_EQ(headerActions_, 10);
}

TEST_F(RefreshTest, PullingUpPastTheEndLoadsMoreOnce) {
  auto footer = RefreshFooter::addToScrollView(list_, [this] { ++footerActions_; });
  EXPECT_EQ(footer->frame().y(), 1000);
  list_->setContentOffset(Point{0, 600});
  list_->simulateSwipe(Point{0, -2 * RefreshView::kHeight - 10});
  EXPECT_EQ(footerActions_, 1);
  EXPECT_TRUE(footer->isRefreshing());
  EXPECT_EQ(list_->contentInset().bottom, RefreshView::kHeight);
  base::RunLoop::main().runUntilIdle(1.0);
  EXPECT_EQ(list_->contentOffset().y, 1000 - 400 + RefreshView::kHeight);
  // More rows arrive and the footer moves under them.
  list_->setContentSize(Size{320, 1500});
  footer->endRefreshing();
  EXPECT_EQ(footer->frame().y(), 1500);
  EXPECT_EQ(list_->contentInset().bottom, 0);
}

TEST_F(RefreshTest, FooterOfAShortListSitsUnderTheVisibleArea) {
  list_->setContentSize(Size{320, 100});
  auto footer = RefreshFooter::addToScrollView(list_, [this] { ++footerActions_; });
  EXPECT_EQ(footer->frame().y(), 400);
  list_->simulateSwipe(Point{0, -200});
  EXPECT_EQ(footerActions_, 1);
}

// A list of `rows` rows under a placeholder header of 40 points, as an empty record list shows it.
class CountedRows : public TableViewDataSource {
 public:
  int rows = 0;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return rows; }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                const IndexPath&) override {
    return std::make_shared<TableViewCell>(TableViewCellStyle::defaultStyle, "");
  }
};

TEST_F(RefreshTest, TheFooterShowsAndTakesPullsOnlyUnderRows) {
  auto source = std::make_shared<CountedRows>();
  auto table = TableView::create(Rect(0, 0, 320, 400));
  table->setDataSource(source);
  table->setTableHeaderView(View::create(Rect(0, 0, 320, 40)));
  list_->addSubview(table);
  auto footer = RefreshFooter::addToScrollView(table, [this] { ++footerActions_; });
  table->reloadData();
  EXPECT_TRUE(footer->isHidden()) << "nothing to load more of";
  table->simulateSwipe(Point{0, -300});
  EXPECT_EQ(footerActions_, 0);

  source->rows = 3;
  table->reloadData();
  EXPECT_FALSE(footer->isHidden());
  table->simulateSwipe(Point{0, -300});
  EXPECT_EQ(footerActions_, 1);
  // The rows go while it loads: it stays until the load ends, then leaves the blank list.
  source->rows = 0;
  table->reloadData();
  EXPECT_FALSE(footer->isHidden());
  footer->endRefreshing();
  EXPECT_TRUE(footer->isHidden());

  // Loading begun in code shows it all the same.
  footer->beginRefreshing();
  EXPECT_FALSE(footer->isHidden());
  EXPECT_EQ(footerActions_, 2);
}

TEST_F(RefreshTest, TheFooterOfAnEmptyScrollViewStaysHidden) {
  list_->setContentSize(Size{320, 0});
  auto footer = RefreshFooter::addToScrollView(list_, [this] { ++footerActions_; });
  EXPECT_TRUE(footer->isHidden());
  list_->simulateSwipe(Point{0, -200});
  EXPECT_EQ(footerActions_, 0);
  list_->setContentSize(Size{320, 100});
  EXPECT_FALSE(footer->isHidden());
}

// A list of a screen's own kind that keeps count of its rows itself, as a table does.
class OwnRowsList : public ScrollView {
 public:
  using ScrollView::ScrollView;
  bool hasContentRows() override { return rows > 0 && ScrollView::hasContentRows(); }
  int rows = 0;
};

TEST_F(RefreshTest, TheFooterAsksAListOfItsOwnKindWhetherItHoldsRows) {
  auto list = std::make_shared<OwnRowsList>(Rect(0, 0, 320, 400));
  list->setContentSize(Size{320, 1000});
  list_->addSubview(list);
  auto footer = RefreshFooter::addToScrollView(list, [this] { ++footerActions_; });
  EXPECT_TRUE(footer->isHidden()) << "content, but no row in it";
  list->setContentOffset(Point{0, 600});
  list->simulateSwipe(Point{0, -2 * RefreshView::kHeight - 10});
  EXPECT_EQ(footerActions_, 0);

  list->rows = 3;
  list->setContentSize(Size{320, 1200});
  EXPECT_FALSE(footer->isHidden());
  list->setContentOffset(Point{0, 800});
  list->simulateSwipe(Point{0, -2 * RefreshView::kHeight - 10});
  EXPECT_EQ(footerActions_, 1);
}

// The wheel at a list's end, one case for each row of the footer's table, and the turns that never reach
// the table: those that still move the content.
struct WheelCase {
  const char* what;
  bool rows;         // the list holds rows, so the footer shows
  bool refreshing;   // the footer is loading already
  double startY;     // where the content stands before the turn
  Point turn;        // the wheel's turn, in points
  int wantLoads;     // how many loads the footer has begun after the turn
  bool wantTaken;    // whether the turn moved something or was taken
  double wantMoved;  // how far the content moved, unless it loaded: then it stands at its new end
};

class WheelAtTheEnd : public RefreshTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelAtTheEnd, LoadsMoreOnlyWhenTurnedDownPastTheEndOfShownRows) {
  const WheelCase& c = GetParam();
  auto source = std::make_shared<CountedRows>();
  source->rows = c.rows ? 20 : 0;
  auto table = TableView::create(Rect(0, 0, 320, 400));
  table->setDataSource(source);
  list_->addSubview(table);
  table->reloadData();
  auto footer = RefreshFooter::addToScrollView(table, [this] { ++footerActions_; });
  if (c.refreshing) {
    footer->beginRefreshing();
    footerActions_ = 0;
  }
  table->setContentOffset(Point{0, c.startY < 0 ? table->maximumContentOffset().y : c.startY});
  const double before = table->contentOffset().y;
  EXPECT_EQ(table->scrollByWheel(c.turn), c.wantTaken) << c.what;
  EXPECT_EQ(footerActions_, c.wantLoads) << c.what;
  EXPECT_EQ(footer->isRefreshing(), c.refreshing || c.wantLoads > 0) << c.what;
  const double after = table->contentOffset().y;
  if (c.wantLoads > 0) {
    EXPECT_DOUBLE_EQ(after, table->maximumContentOffset().y) << c.what << ": the loading strip shows";
  } else {
    EXPECT_DOUBLE_EQ(after - before, c.wantMoved) << c.what;
  }
}

// clang-format off
// A start of -1 is the list's end.
INSTANTIATE_TEST_SUITE_P(RefreshTest, WheelAtTheEnd, ::testing::Values(
    WheelCase{"idle, shown, down past the end: loads and shows the strip", true,  false, -1,  {0, 50},  1, true,  0},
    WheelCase{"idle, shown, up from the end: scrolls",                     true,  false, -1,  {0, -50}, 0, true,  -50},
    WheelCase{"idle, shown, sideways at the end: not taken",               true,  false, -1,  {50, 0},  0, false, 0},
    WheelCase{"idle, shown, down above the end: scrolls, loads nothing",   true,  false, 100, {0, 50},  0, true,  50},
    WheelCase{"hidden, no rows, down: not taken",                          false, false, 0,   {0, 50},  0, false, 0},
    WheelCase{"refreshing, down past the end: taken, nothing more",        true,  true,  -1,  {0, 50},  0, true,  0},
    WheelCase{"refreshing, up: scrolls",                                   true,  true,  -1,  {0, -50}, 0, true,  -50}));
// clang-format on

}  // namespace
}  // namespace ui::testing
