/*
 * Exercises a TableView inside a 320 by 568 test screen, from lazy loading and cell reuse to
 * headers, selection, scrolling, separators and the standard cell layouts. One Source object
 * answers as both data source and delegate: a test changes its fields, calls reloadData or lets
 * the first layout run, and then reads back the geometry or the calls Source recorded. RowCell
 * keeps static counters of cells made and cells that left the window, which the fixture resets
 * before each test. Most expected numbers follow from the 44-point automatic row height, so row n
 * starts at 44n when nothing stands above it.
 */
#include "platform/ui/views/TableView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/UiTestSupport.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/views/Button.h"

namespace ui {
namespace {

// A row cell of a screen: counts how many were made and tells when it leaves the window.
class RowCell : public TableViewCell {
 public:
  // Counting in the constructor catches cells the table makes itself for a registered identifier
  // as well as those Source makes by hand.
  RowCell(TableViewCellStyle style, const std::string& id) : TableViewCell(style, id) { ++made; }
  // The hook runs for entering as well as leaving a window, so the window is checked to count
  // departures alone.
  void didMoveToWindow() override {
    if (!isInWindow()) ++leftWindow;
  }
  static inline int made = 0;
  static inline int leftWindow = 0;
};

// Answers the table from plain fields and records what it is told. The fields are read at the
// moment the table asks, so after the table has loaded, a change to the row counts needs
// reloadData to show.
class Source : public TableViewDataSource, public TableViewDelegate {
 public:
  // One entry for each section, holding its number of rows; the default is a single section of
  // 1000 rows.
  std::vector<int> rows{1000};
  // Left empty, it gives rows the automatic height, which the tests expect to be 44.
  std::function<double(const IndexPath&)> height;
  // A section missing from the map gets the automatic height: 22 when it has a header view.
  std::map<int, double> headerHeights;
  bool headerViews = false;
  // When false, cells are built with an empty identifier instead of being dequeued. They are still
  // RowCells, so the counters go on working.
  bool registered = true;
  std::vector<IndexPath> selected;
  // When set, a tap on any row selects this one instead, unless refuse is set too, which is looked
  // at first.
  std::optional<IndexPath> redirect;
  bool refuse = false;
  int displayed = 0;
  int endedDisplay = 0;

  int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return int(rows.size()); }
  int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int section) override {
    return rows[std::size_t(section)];
  }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tv,
                                                                const IndexPath& ip) override {
    std::shared_ptr<TableViewCell> cell =
        registered ? tv->dequeueReusableCellWithIdentifierForIndexPath("Cell1", ip)
                   : std::make_shared<RowCell>(TableViewCellStyle::defaultStyle, "");
    // A dequeued cell may still carry the text of the row it served before, so the text is written
    // on every request.
    cell->textLabel()->setText("row " + std::to_string(ip.section) + "." + std::to_string(ip.row));
    return cell;
  }
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>&, const IndexPath& ip) override {
    return height ? height(ip) : kTableViewAutomaticDimension;
  }
  double tableViewHeightForHeaderInSection(const std::shared_ptr<TableView>&, int section) override {
    auto it = headerHeights.find(section);
    return it == headerHeights.end() ? kTableViewAutomaticDimension : it->second;
  }
  std::shared_ptr<View> tableViewViewForHeaderInSection(const std::shared_ptr<TableView>&,
                                                        int section) override {
    if (!headerViews) return nullptr;
    // The 5-point height is not what ends up on screen: the table takes the height from the
    // delegate or its standard one. The tag lets a test tell which section a header belongs to.
    auto v = View::create(Rect(0, 0, 320, 5));
    v->setTag(100 + section);
    return v;
  }
  std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                             const IndexPath& ip) override {
    if (refuse) return std::nullopt;
    return redirect ? redirect : std::optional<IndexPath>(ip);
  }
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tv, const IndexPath& ip) override {
    // Records the row, then deselects it at once, so after a tap a test finds no selected row and
    // has to look in selected instead.
    selected.push_back(ip);
    tv->deselectRowAtIndexPathAnimated(ip, true);
  }
  void tableViewWillDisplayCellForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                 const std::shared_ptr<TableViewCell>&,
                                                 const IndexPath&) override {
    ++displayed;
  }
  void tableViewDidEndDisplayingCellForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                      const std::shared_ptr<TableViewCell>&,
                                                      const IndexPath&) override {
    ++endedDisplay;
  }
};

class TableViewTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The counters are static and would otherwise carry over from the test that ran before.
    RowCell::made = 0;
    RowCell::leftWindow = 0;
    source_ = std::make_shared<Source>();
    table_ = TableView::create(Screen::main().bounds());
    // Source uses the dequeued cell straight away, and an unregistered identifier yields null, so
    // registration has to come before the first layout asks for a row.
    table_->registerClassForCellReuseIdentifier<RowCell>("Cell1");
    table_->setDataSource(source_);
    table_->setDelegate(source_);
    root_->addSubview(table_);
  }
  std::vector<std::string> visibleTexts() {
    std::vector<std::string> out;
    for (auto& c : table_->visibleCells()) out.push_back(c->textLabel()->text());
    return out;
  }
  std::shared_ptr<Source> source_;
  std::shared_ptr<TableView> table_;
};

TEST_F(TableViewTest, ScrollingAThousandRowsMakesNoMoreCellsThanFitOnScreenPlusTwo) {
  // 568 / 44 is 12.9, so 13 rows fill the screen. At an offset such as 40 the range 40..608
  // touches 14 rows, 0 to 13, which is why the limit below leaves room for two more.
  const int fit = int(std::ceil(568.0 / 44));
  EXPECT_EQ(table_->contentSize(), (Size{0, 0}));  // nothing is asked before the first layout
  table_->layoutIfNeeded();
  EXPECT_EQ(table_->contentSize(), (Size{320, 44000}));
  // A step of 37 is shorter than a row, so no row is jumped over, and the top edge falls at many
  // different places within a row on its way down to 43432.
  for (double y = 0; y <= table_->maximumContentOffset().y; y += 37) {
    table_->setContentOffset({0, y});
    table_->layoutIfNeeded();
  }
  EXPECT_LE(RowCell::made, fit + 2);
  // Swiping (drag and deceleration) reuses the same cells.
  int before = RowCell::made;
  for (int i = 0; i < 20; ++i) sendSwipe(root_, {160, 500}, {160, 100});
  table_->setContentOffset({0, 0});
  table_->layoutIfNeeded();
  EXPECT_EQ(RowCell::made, before);
  EXPECT_EQ(visibleTexts().front(), "row 0.0");
  // Each cell made is either on screen or waiting in the pool; a lost cell or one counted twice
  // would break the sum.
  EXPECT_EQ(table_->visibleCells().size() + table_->reusableCellCount(), std::size_t(RowCell::made));
}

TEST_F(TableViewTest, VisibleRowsFollowTheOffsetAndCellsLeaveTheWindowWhenScrolledOut) {
  table_->setFrame(Rect(0, 0, 320, 100));
  table_->setContentOffset({0, 30});
  // No layoutIfNeeded comes before these queries, so they must already answer for the new frame
  // and offset.
  auto rows = table_->indexPathsForVisibleRows();
  EXPECT_EQ(rows, (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}}));  // 30..130 touches rows 0 to 2
  EXPECT_EQ(table_->cellForRowAtIndexPath({0, 1})->frame(), Rect(0, 44, 320, 44));
  EXPECT_EQ(table_->cellForRowAtIndexPath({0, 5}), nullptr);
  // 440..540 shows rows 10 to 12, none of which was visible before, so the three old cells all
  // leave the window and each ends its display once.
  table_->setContentOffset({0, 44 * 10});
  table_->layoutIfNeeded();
  EXPECT_EQ(RowCell::leftWindow, 3);
  EXPECT_EQ(source_->endedDisplay, 3);
}

TEST_F(TableViewTest, CellsMadeWithoutAnIdentifierAreNeverReused) {
  source_->registered = false;
  table_->reloadData();
  table_->layoutIfNeeded();
  int first = RowCell::made;
  // Offset 880 shows rows 20 to 32, thirteen rows just like 0 to 12 and sharing none with them.
  // With nothing to reuse, the count of cells made doubles exactly.
  table_->setContentOffset({0, 44 * 20});
  table_->layoutIfNeeded();
  EXPECT_EQ(table_->reusableCellCount(), 0u);
  EXPECT_EQ(RowCell::made, first * 2);
}

TEST_F(TableViewTest, UnregisteredIdentifierGivesNoCell) {
  // Dequeuing with an index path makes a cell when the identifier is registered; without one it
  // only draws on the pool, so even a registered identifier gives null before any cell has been
  // returned.
  EXPECT_EQ(table_->dequeueReusableCellWithIdentifierForIndexPath("Nope", {0, 0}), nullptr);
  EXPECT_EQ(table_->dequeueReusableCellWithIdentifier("Cell1"), nullptr);  // pool still empty
}

TEST_F(TableViewTest, SectionsHeadersAndVariableHeightsLayOutTopToBottom) {
  source_->rows = {2, 3};
  // Rows of section 0 are 100 high; those of section 1 are 30, 31 and 32. From the top: table
  // header 0..150, section 0 header to 172, its rows to 272 and 372, section 1 header to 412, its
  // rows to 442, 473 and 505.
  source_->height = [](const IndexPath& ip) { return ip.section == 0 ? 100.0 : 30.0 + ip.row; };
  source_->headerHeights = {{1, 40}};
  source_->headerViews = true;
  // The table keeps the header's height of 150 but stretches its width from 1 to its own 320.
  auto header = View::create(Rect(0, 0, 1, 150));
  table_->setTableHeaderView(header);
  table_->reloadData();
  // Section 0 header is left automatic: it has a view, so the standard height applies.
  EXPECT_EQ(table_->rectForHeaderInSection(0), Rect(0, 150, 320, 22));
  EXPECT_EQ(table_->rectForRowAtIndexPath({0, 1}), Rect(0, 272, 320, 100));
  EXPECT_EQ(table_->rectForHeaderInSection(1), Rect(0, 372, 320, 40));
  EXPECT_EQ(table_->rectForRowAtIndexPath({1, 2}), Rect(0, 473, 320, 32));
  EXPECT_EQ(table_->contentSize().height, 505);
  EXPECT_EQ(table_->indexPathForRowAtPoint({10, 480}), (IndexPath{1, 2}));
  EXPECT_FALSE(table_->indexPathForRowAtPoint({10, 380}).has_value());  // a header
  table_->layoutIfNeeded();
  EXPECT_EQ(header->frame(), Rect(0, 0, 320, 150));
  ASSERT_NE(table_->headerViewForSection(1), nullptr);
  EXPECT_EQ(table_->headerViewForSection(1)->tag(), 101);
}

TEST_F(TableViewTest, PlainHeadersStayPinnedUntilTheNextSectionPushesThemUp) {
  source_->rows = {10, 10};
  source_->headerHeights = {{0, 30}, {1, 30}};
  source_->headerViews = true;
  table_->setFrame(Rect(0, 0, 320, 200));
  table_->reloadData();
  // Section 0: 0..470 (header 30 + 440), section 1 from 470.
  table_->setContentOffset({0, 100});
  table_->layoutIfNeeded();
  EXPECT_EQ(table_->headerViewForSection(0)->frame().origin.y, 100);
  // Pinned at 455, the 30-point header would reach 485 and run into section 1 at 470, so it stops
  // at 470 - 30 = 440, half of it above the visible top.
  table_->setContentOffset({0, 455});
  table_->layoutIfNeeded();
  EXPECT_EQ(table_->headerViewForSection(0)->frame().origin.y, 440);  // pushed up by section 1
  EXPECT_EQ(table_->headerViewForSection(1)->frame().origin.y, 470);
  // Headers are above the cells.
  auto& subs = table_->subviews();
  auto header = std::find(subs.begin(), subs.end(), table_->headerViewForSection(1));
  auto cell = std::find(subs.begin(), subs.end(), table_->cellForRowAtIndexPath({1, 0}));
  // Later subviews are drawn over earlier ones, so the cell has to come first in the list for the
  // header to cover it.
  EXPECT_LT(cell - subs.begin(), header - subs.begin());

  auto grouped = TableView::create(Rect(0, 0, 320, 200), TableViewStyle::grouped);
  grouped->registerClassForCellReuseIdentifier<RowCell>("Cell1");
  grouped->setDataSource(source_);
  grouped->setDelegate(source_);
  grouped->setContentOffset({0, 100});
  grouped->layoutIfNeeded();
  EXPECT_EQ(grouped->headerViewForSection(0), nullptr);  // scrolled away with its section
}

TEST_F(TableViewTest, TapSelectsTheRowThroughTheDelegateAndAnimatedDeselectClearsIt) {
  table_->layoutIfNeeded();
  // y = 142 lies in row 3, which covers 132..176.
  sendTap(root_, {160, 44 * 3 + 10});
  EXPECT_EQ(source_->selected, (std::vector<IndexPath>{{0, 3}}));
  EXPECT_FALSE(table_->indexPathForSelectedRow().has_value());
  EXPECT_FALSE(table_->cellForRowAtIndexPath({0, 3})->isSelected());
  // The delegate may refuse or redirect.
  source_->refuse = true;
  advance(1);
  sendTap(root_, {160, 10});
  EXPECT_EQ(source_->selected.size(), 1u);
  source_->refuse = false;
  // The tap below lands on row 0, yet the delegate's answer decides which row is reported as
  // selected.
  source_->redirect = IndexPath{0, 7};
  advance(1);
  sendTap(root_, {160, 10});
  EXPECT_EQ(source_->selected.back(), (IndexPath{0, 7}));
}

TEST_F(TableViewTest, AButtonInACellTakesItsTapAndTheRowIsNotSelected) {
  table_->layoutIfNeeded();
  auto cell = table_->cellForRowAtIndexPath({0, 0});
  auto button = Button::create(Rect(250, 5, 60, 30));
  int taps = 0;
  button->addAction([&](Control&) { ++taps; }, ControlEvents::touchUpInside);
  cell->contentView()->addSubview(button);
  // The point is inside the button, which covers 250..310 by 5..35, and also inside row 0; the
  // button must win.
  sendTap(root_, {260, 10});
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(source_->selected.empty());
}

TEST_F(TableViewTest, ADragOverARowDoesNotSelectIt) {
  // The finger comes down on a row and then moves 200 points, so any highlight from the touch must
  // be gone once the drag has taken over.
  sendSwipe(root_, {160, 300}, {160, 100});
  EXPECT_TRUE(source_->selected.empty());
  for (auto& c : table_->visibleCells()) EXPECT_FALSE(c->isHighlighted());
}

TEST_F(TableViewTest, SelectionInCodeTellsNoDelegateAndSurvivesScrolling) {
  table_->selectRowAtIndexPathAnimatedScrollPosition(IndexPath{0, 2}, false, TableViewScrollPosition::none);
  EXPECT_TRUE(source_->selected.empty());
  EXPECT_TRUE(table_->cellForRowAtIndexPath({0, 2})->isSelected());
  // Row 100 is now at the top, so the cell of row 2 goes back to the pool. On return row 2 may get
  // a different cell, so the selection must be remembered by row and not by cell.
  table_->setContentOffset({0, 4400});
  table_->layoutIfNeeded();
  table_->setContentOffset({0, 0});
  EXPECT_TRUE(table_->cellForRowAtIndexPath({0, 2})->isSelected());
  EXPECT_FALSE(table_->cellForRowAtIndexPath({0, 3})->isSelected());  // a reused cell is not
  table_->reloadData();
  EXPECT_FALSE(table_->indexPathForSelectedRow().has_value());
}

TEST_F(TableViewTest, ReloadAsksAgainAndReusesTheVisibleCells) {
  table_->layoutIfNeeded();
  int made = RowCell::made;
  // Shrinking from a full screen of rows to three must serve them from the cells at hand, without
  // making a new one. The height becomes 3 * 44 = 132.
  source_->rows = {3};
  table_->reloadData();
  EXPECT_EQ(table_->numberOfRowsInSection(0), 3);
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"row 0.0", "row 0.1", "row 0.2"}));
  EXPECT_EQ(RowCell::made, made);
  EXPECT_EQ(table_->contentSize().height, 132);
}

TEST_F(TableViewTest, ScrollToRowPutsItAtTheRequestedPlace) {
  table_->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 100}, TableViewScrollPosition::top, false);
  EXPECT_EQ(table_->contentOffset().y, 4400);
  // Row 100 covers 4400..4444; bringing its lower edge to the bottom of the screen gives 4444 -
  // 568 = 3876.
  table_->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 100}, TableViewScrollPosition::bottom, false);
  EXPECT_EQ(table_->contentOffset().y, 4444 - 568);
  table_->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 999}, TableViewScrollPosition::top, false);
  EXPECT_EQ(table_->contentOffset().y, 44000 - 568);  // never past the end
}

TEST_F(TableViewTest, SeparatorsFollowStyleAndInset) {
  table_->setSeparatorInset(EdgeInsets{0, 20, 0, 0});
  table_->layoutIfNeeded();
  auto cell = table_->cellForRowAtIndexPath({0, 0});
  EXPECT_FALSE(cell->separatorView()->isHidden());
  // The line is half a point high at the bottom of the 44-point row, and the left inset of 20
  // shortens it to 300.
  EXPECT_EQ(cell->separatorView()->frame(), Rect(20, 43.5, 300, 0.5));
  table_->setSeparatorStyle(TableViewCellSeparatorStyle::none);
  table_->layoutIfNeeded();
  // The same cell is checked again: a new separator style has to reach cells already on screen.
  EXPECT_TRUE(cell->separatorView()->isHidden());
}

TEST_F(TableViewTest, StandardCellStylesLayOutTheirLabelsAndAccessory) {
  auto cell = TableViewCell::create(TableViewCellStyle::subtitle, "");
  cell->setFrame(Rect(0, 0, 320, 60));
  cell->textLabel()->setText("标题");
  cell->detailTextLabel()->setText("说明");
  cell->setAccessoryType(TableViewCellAccessoryType::disclosureIndicator);
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->contentView()->frame().size.width, 320 - (8 + 15 + 10));
  Rect text = cell->textLabel()->frame(), detail = cell->detailTextLabel()->frame();
  EXPECT_EQ(text.origin.x, 15);
  EXPECT_EQ(text.maxY(), detail.minY());
  // The two labels are centred as one block, so its middle is half the cell's height of 60.
  EXPECT_NEAR((text.minY() + detail.maxY()) / 2, 30, 0.01);
  EXPECT_EQ(TableViewCell::create()->detailTextLabel(), nullptr);  // the default style has none
  cell->setAccessoryView(View::create(Rect(0, 0, 51, 31)));
  cell->layoutIfNeeded();
  // The custom view replaces the arrow and keeps its own size: 320 - 15 - 51 = 254 across and (60
  // - 31) / 2 = 14.5 down.
  EXPECT_EQ(cell->accessoryView()->frame(), Rect(254, 14.5, 51, 31));
}

TEST_F(TableViewTest, AReusedValueCellLaysOutItsNewDetail) {
  auto cell = TableViewCell::create(TableViewCellStyle::value1, "v");
  cell->textLabel()->setText("余额");
  cell->detailTextLabel()->setText("1.00");
  cell->layoutIfNeeded();
  double narrow = cell->detailTextLabel()->frame().size.width;
  cell->detailTextLabel()->setText("1,234,567.00");
  // layoutIfNeeded does its work when a layout is pending, so setting the detail text must itself
  // have asked for one.
  cell->layoutIfNeeded();
  EXPECT_GT(cell->detailTextLabel()->frame().size.width, narrow);
  // The right edge stays 15 points from the cell's end at 320, so a longer value grows to the
  // left.
  EXPECT_EQ(cell->detailTextLabel()->frame().maxX(), 305);
}

TEST_F(TableViewTest, ReloadingReplacesTheSectionHeaderViewsInsteadOfStackingThem) {
  source_->rows = {3, 3};
  source_->headerViews = true;
  table_->reloadData();
  table_->layoutIfNeeded();
  for (int i = 0; i < 3; ++i) {
    table_->reloadData();
    table_->layoutIfNeeded();
  }
  int headers = 0;
  // Both short sections fit on the screen, so two tagged headers are right; if old ones stayed,
  // the four loads would have left eight.
  for (const auto& v : table_->subviews())
    if (v->tag() == 100 || v->tag() == 101) ++headers;
  EXPECT_EQ(headers, 2);
}

}  // namespace
}  // namespace ui
