/*
 * Exercises a drop-down bar end to end: a tap on a column title opens that column's rows over a
 * dimmed screen, and a chosen row retitles the column, folds the list and reaches the delegate.
 * showMenu puts a fresh menu on a fresh screen, the tap helpers drive it, and Recorder collects
 * the delegate's calls. Frames, rotation and isShow take their new values straight after a tap,
 * while the list and the dimming stay in the view tree until the fold has run, so tests about
 * their leaving advance the driver's time first.
 */
#include "core/widgets/PDQPullDownMenu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/widgets/ColorTools.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/TextMeasure.h"

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

using Columns = PDQPullDownMenu::Columns;

// Keeps the choices in call order as column and row, so a test can check both which row was
// reported and that nothing else was.
class Recorder : public PDQPullDownMenuDelegate {
 public:
  void PullDownMenuDidSelectRowAtColumnRow(const std::shared_ptr<PDQPullDownMenu>&, int column,
                                           int row) override {
    chosen.emplace_back(column, row);
  }
  std::vector<std::pair<int, int>> chosen;
};

const Columns kKinds = {{"全部", "投资", "回款", "充值", "提现"}};

// An arrow that was not turned may have no value at the key path; it then counts as 0.
double rotationOf(const ui::View& view) {
  return view.layer().valueForKeyPath("transform.rotation").value_or(0);
}

// Works out the width a title should have from the inputs the bar is expected to use: system font
// 18, wrapped within 280 points. Measuring instead of writing widths down keeps the tests
// independent of font metrics, but a change to the bar's title font has to be made here too.
double titleWidth(const std::string& text) {
  ui::TextStyle style;
  style.text = ui::AttributedString(text);
  style.font = ui::Font::systemFontOfSize(18);
  style.numberOfLines = 0;
  style.lineBreakMode = ui::LineBreakMode::wordWrapping;
  style.width = 280;
  return ui::TextMeasure::measure(style).width;
}

class PDQPullDownMenuTest : public testing::AppTest {
 protected:
  // The bar as the record screens place it: at the top of a screen, dark red, the list marked in red.
  std::shared_ptr<PDQPullDownMenu> showMenu(const Columns& columns, int addSelect = 0,
                                            ui::Size screen = {320, 568}) {
    // The size goes first because the bar takes its width from the screen when it is made.
    ui::Screen::main().setSize(screen);
    auto controller = ui::ViewController::create();
    showInWindow(controller);
    // host_ follows the newest menu, so isOnScreen answers for the last one shown and not for
    // menus from earlier calls.
    host_ = controller->view();
    host_->setBackgroundColor(ui::Color::whiteColor());
    auto menu =
        PDQPullDownMenu::initWithArraySelectedColorAddSelect(columns, ui::Color::redColor(), addSelect);
    menu->setBackgroundColor(ColorTools::colorWithHexString("#BF2E2E"));
    menu->setDelegate(recorder_);
    host_->addSubview(menu);
    return menu;
  }

  // A failed ASSERT in a helper ends just the helper, so the calling test goes on and its later
  // checks may fail as well.
  void tapColumn(const std::shared_ptr<PDQPullDownMenu>& menu, int column) {
    ASSERT_TRUE(driver().tap(menu->titles()[static_cast<std::size_t>(column)]));
  }

  void tapRow(const std::shared_ptr<PDQPullDownMenu>& menu, int row) {
    auto cell = menu->tableView()->cellForRowAtIndexPath({0, row});
    ASSERT_NE(cell, nullptr) << "row " << row << " is not on screen";
    ASSERT_TRUE(driver().tap(cell));
  }

  bool isOnScreen(const std::shared_ptr<ui::View>& view) const { return view->superview() == host_; }

  std::shared_ptr<ui::View> host_;
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

// Column i is centred at w / (2n) * (2i + 1): three columns on 320 points put the titles at 53.3,
// 160 and 266.7. The separators sit at w / n * i, which is 106.7 and 213.3, and at y 32, ten
// points above the titles' 42.
TEST_F(PDQPullDownMenuTest, PlacesTitlesArrowsAndSeparatorsByColumnOnEveryScreen) {
  const Columns three = {{"全部", "投资"}, {"近一月", "近三月"}, {"收入", "支出"}};
  for (ui::Size screen : {ui::Size{320, 480}, ui::Size{320, 568}, ui::Size{375, 667}}) {
    for (const Columns& columns : {kKinds, three}) {
      SCOPED_TRACE(testing::Message() << screen << ", " << columns.size() << " columns");
      auto menu = showMenu(columns, 0, screen);
      const double w = screen.width;
      const int n = static_cast<int>(columns.size());
      EXPECT_EQ(menu->frame(), ui::Rect(0, 0, w, 64));
      EXPECT_EQ(menu->numOfMenu(), n);
      ASSERT_EQ(menu->titles().size(), columns.size());
      ASSERT_EQ(menu->indicators().size(), columns.size());
      // The separators are found by centre among all subviews, whose count must be n titles, n
      // arrows and n - 1 separators, so 3n - 1.
      std::vector<ui::Point> others;
      for (const auto& sub : menu->subviews()) others.push_back(sub->center());
      for (int i = 0; i < n; ++i) {
        const auto& title = menu->titles()[static_cast<std::size_t>(i)];
        const auto& arrow = menu->indicators()[static_cast<std::size_t>(i)];
        EXPECT_EQ(title->text(), columns[static_cast<std::size_t>(i)][0]);
        EXPECT_NEAR(title->center().x, w / (2.0 * n) * (2 * i + 1), 1e-9);
        EXPECT_NEAR(title->center().y, 42, 1e-9);
        EXPECT_NEAR(title->bounds().width(), titleWidth(title->text()), 1e-9);
        EXPECT_EQ(title->textColor(), ui::Color::whiteColor());
        EXPECT_NEAR(arrow->center().x, title->center().x + title->bounds().width() / 2 + 8, 1e-9);
        EXPECT_NEAR(arrow->center().y, 42, 1e-9);
        EXPECT_EQ(rotationOf(*arrow), 0);
      }
      // One separator between each pair of columns, at the column edge in the middle of the bar.
      EXPECT_EQ(menu->subviews().size(), static_cast<std::size_t>(3 * n - 1));
      for (int i = 1; i < n; ++i) {
        EXPECT_THAT(others, ::testing::Contains(ui::Point{w / n * i, 32})) << "separator " << i;
      }
      EXPECT_FALSE(menu->isShow());
      EXPECT_EQ(menu->currentSelectedMenudIndex(), -1);
    }
  }
}

TEST_F(PDQPullDownMenuTest, ArrowAndSeparatorTakeTheExtentOfTheirStrokedShapes) {
  auto menu = showMenu({{"全部"}, {"投资"}});
  // The down-pointing triangle 8 by 5, stroked at 1 with mitred corners.
  const ui::Rect arrow = menu->indicators()[0]->bounds();
  // A mitred corner reaches 0.5 / tan(half its angle) sideways. The upper corners measure atan(5 /
  // 4), about 51.3 degrees, so each adds 0.5 / tan(25.7) = 1.040, and the width is 8 + 2 * 1.040.
  EXPECT_NEAR(arrow.x(), -1.040, 0.001);
  EXPECT_NEAR(arrow.y(), -0.5, 0.001);
  EXPECT_NEAR(arrow.width(), 10.080, 0.001);
  // Half the stroke lies above the top edge, and the mitre adds 0.5 / sin(38.7) = 0.800 below the
  // lower tip: 0.5 + 5 + 0.8.
  EXPECT_NEAR(arrow.height(), 6.300, 0.001);
  std::shared_ptr<ui::View> separator;
  for (const auto& sub : menu->subviews())
    if (sub->center() == ui::Point{160, 32}) separator = sub;
  ASSERT_NE(separator, nullptr);
  // The bounds keep the line's own path coordinates: a stroke of 1 along x 160 covers 159.5 to
  // 160.5, so the origin is not 0.
  EXPECT_EQ(separator->bounds(), ui::Rect(159.5, 0, 1, 20));
}

TEST_F(PDQPullDownMenuTest, LongTitleIsLimitedToItsColumnLessTwentyFive) {
  auto menu = showMenu({{"全部记录类型"}, {"近一月"}, {"收入"}});
  // Confirms that the text is wider than the 81.7 points on offer; otherwise the limit would go
  // untested.
  ASSERT_GT(titleWidth("全部记录类型"), 320.0 / 3 - 25);
  EXPECT_NEAR(menu->titles()[0]->bounds().width(), 320.0 / 3 - 25, 1e-9);

  // One column leaves a title up to the 280 points it is measured in.
  auto single = showMenu({{"一个很长很长很长很长很长很长很长很长很长很长很长的标题"}});
  EXPECT_NEAR(single->titles()[0]->center().x, 160, 1e-9);
  EXPECT_NEAR(single->titles()[0]->center().y, 42, 1e-9);
  // The column would allow 320 - 25 = 295 here, so the 280 of the measuring is the tighter limit.
  EXPECT_LE(single->titles()[0]->bounds().width(), 280);
}

TEST_F(PDQPullDownMenuTest, FirstTapOpensTheTappedColumnsListBelowTheBarOverADimmedScreen) {
  auto menu = showMenu({{"全部", "投资"}, {"近一月", "近三月", "近半年"}});
  tapColumn(menu, 1);

  EXPECT_TRUE(menu->isShow());
  EXPECT_EQ(menu->currentSelectedMenudIndex(), 1);
  ASSERT_TRUE(isOnScreen(menu->tableView()));
  ASSERT_TRUE(isOnScreen(menu->backGroundView()));
  EXPECT_EQ(menu->tableView()->frame(), ui::Rect(0, 64, 320, 3 * 36));
  EXPECT_EQ(menu->tableView()->numberOfRowsInSection(0), 3);
  // Back to front: the dimming, the bar, the list.
  const auto& order = host_->subviews();
  // Later subviews are drawn in front, so a smaller index means further back.
  auto at = [&](const std::shared_ptr<ui::View>& v) {
    return std::find(order.begin(), order.end(), v) - order.begin();
  };
  EXPECT_LT(at(menu->backGroundView()), at(menu));
  EXPECT_LT(at(menu), at(menu->tableView()));
  EXPECT_EQ(menu->backGroundView()->frame(), ui::Rect(0, 0, 320, 568));
  EXPECT_EQ(menu->backGroundView()->backgroundColor(), ui::Color::colorWithWhiteAlpha(0, 0.3));
  // Only the open column's arrow turns to point up, with the platform's turn kept on its layer.
  EXPECT_NEAR(rotationOf(*menu->indicators()[1]), M_PI, 1e-12);
  EXPECT_EQ(rotationOf(*menu->indicators()[0]), 0);
  // The rotation has its end value before any time has run; the animation only shows the way
  // there, over 0.25 seconds.
  const auto* turn = menu->indicators()[1]->layer().animationForKey("transform.rotation");
  ASSERT_NE(turn, nullptr);
  EXPECT_THAT(turn->values, ElementsAre(0, M_PI));
  EXPECT_DOUBLE_EQ(turn->duration, 0.25);
  EXPECT_TRUE(recorder_->chosen.empty());
}

TEST_F(PDQPullDownMenuTest, ListShowsAtMostSixRowsAndLongerColumnsScroll) {
  struct Case {
    int rows;
    double height;
  } cases[] = {{10, 216}, {6, 216}, {2, 72}, {1, 36}};
  // Rows are 36 points high and the frame stops at 6 * 36 = 216; ten rows still give 360 points of
  // content to scroll through.
  for (const auto& c : cases) {
    std::vector<std::string> rows;
    for (int i = 0; i < c.rows; ++i) rows.push_back("第" + std::to_string(i + 1) + "项");
    auto menu = showMenu({rows});
    tapColumn(menu, 0);
    EXPECT_EQ(menu->tableView()->frame().height(), c.height) << c.rows << " rows";
    EXPECT_EQ(menu->tableView()->numberOfRowsInSection(0), c.rows);
    EXPECT_DOUBLE_EQ(menu->tableView()->contentSize().height, 36.0 * c.rows);
  }
}

TEST_F(PDQPullDownMenuTest, RowsShowGreyTitlesAndCheckTheCurrentOneInTheSelectedColour) {
  auto menu = showMenu(kKinds, 2);
  tapColumn(menu, 0);
  for (int row = 0; row < 5; ++row) {
    auto cell = menu->tableView()->cellForRowAtIndexPath({0, row});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "cell");
    EXPECT_EQ(cell->textLabel()->text(), kKinds[0][static_cast<std::size_t>(row)]);
    EXPECT_EQ(cell->textLabel()->font(), ui::Font::systemFontOfSize(18));
    if (row == 2) {
      EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::checkmark);
      EXPECT_EQ(cell->textLabel()->textColor(), ui::Color::redColor());
    } else {
      EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::none) << row;
      EXPECT_EQ(cell->textLabel()->textColor(), ui::Color::grayColor()) << row;
    }
  }
}

TEST_F(PDQPullDownMenuTest, ChoosingARowRetitlesTheColumnFoldsTheListAndTellsTheDelegate) {
  auto menu = showMenu({{"全部", "投资", "回款"}, {"全部", "一个更长的标题"}});
  tapColumn(menu, 1);
  tapRow(menu, 1);

  EXPECT_THAT(recorder_->chosen, ElementsAre(Pair(1, 1)));
  const auto& title = menu->titles()[1];
  EXPECT_EQ(title->text(), "一个更长的标题");
  EXPECT_NEAR(title->bounds().width(), titleWidth("一个更长的标题"), 1e-9);
  EXPECT_NEAR(title->center().x, 240, 1e-9);
  // The arrow follows the wider title's right edge.
  EXPECT_NEAR(menu->indicators()[1]->center().x, 240 + title->bounds().width() / 2 + 8, 1e-9);
  EXPECT_NEAR(menu->indicators()[1]->center().y, 42, 1e-9);
  EXPECT_EQ(rotationOf(*menu->indicators()[1]), 0);
  EXPECT_FALSE(menu->isShow());
  // Closing keeps the column index and does not return it to -1, so isShow, not this index, tells
  // whether the list is open.
  EXPECT_EQ(menu->currentSelectedMenudIndex(), 1);
  EXPECT_EQ(menu->tableView()->frame().height(), 0);

  // The list and the dimming leave once their fold has run.
  driver().advance(0.19);
  // The frame is already 0 high, but removal waits for the 0.2 second fold: 0.19 is just short of
  // it, and 0.19 + 0.02 just past.
  EXPECT_TRUE(isOnScreen(menu->tableView()));
  EXPECT_TRUE(isOnScreen(menu->backGroundView()));
  driver().advance(0.02);
  EXPECT_FALSE(isOnScreen(menu->tableView()));
  EXPECT_FALSE(isOnScreen(menu->backGroundView()));
  EXPECT_EQ(menu->titles()[0]->text(), "全部");
  EXPECT_TRUE(driver().showsText("一个更长的标题"));

  // The next opening checks the new choice.
  tapColumn(menu, 1);
  EXPECT_EQ(menu->tableView()->cellForRowAtIndexPath({0, 1})->accessoryType(),
            ui::TableViewCellAccessoryType::checkmark);
  EXPECT_EQ(menu->tableView()->cellForRowAtIndexPath({0, 0})->accessoryType(),
            ui::TableViewCellAccessoryType::none);
}

TEST_F(PDQPullDownMenuTest, TappingTheOpenColumnOrTheDimmedScreenClosesWithoutTellingTheDelegate) {
  for (bool onDimming : {false, true}) {
    SCOPED_TRACE(onDimming ? "dimmed screen" : "open column");
    auto menu = showMenu(kKinds);
    tapColumn(menu, 0);
    ASSERT_TRUE(menu->isShow());
    if (onDimming) {
      ASSERT_TRUE(driver().tap(menu->backGroundView()));
    } else {
      tapColumn(menu, 0);
    }
    EXPECT_FALSE(menu->isShow());
    EXPECT_EQ(menu->currentSelectedMenudIndex(), 0);
    EXPECT_EQ(rotationOf(*menu->indicators()[0]), 0);
    EXPECT_EQ(menu->backGroundView()->backgroundColor(), ui::Color::colorWithWhiteAlpha(0, 0));
    driver().advance(0.2);
    EXPECT_FALSE(isOnScreen(menu->tableView()));
    EXPECT_FALSE(isOnScreen(menu->backGroundView()));
    EXPECT_EQ(menu->titles()[0]->text(), "全部");
    EXPECT_TRUE(recorder_->chosen.empty());
  }
}

// Changing column goes straight from one list to the other without a fold, so the bar stays open
// and the list is resized from 2 rows to 4.
TEST_F(PDQPullDownMenuTest, TappingAnotherColumnWhileOpenDropsThatColumnsList) {
  auto menu = showMenu({{"全部", "投资"}, {"近一月", "近三月", "近半年", "近一年"}});
  tapColumn(menu, 0);
  tapColumn(menu, 1);
  EXPECT_TRUE(menu->isShow());
  EXPECT_EQ(menu->currentSelectedMenudIndex(), 1);
  EXPECT_EQ(menu->tableView()->frame().height(), 4 * 36);
  EXPECT_EQ(menu->tableView()->cellForRowAtIndexPath({0, 3})->textLabel()->text(), "近一年");
  EXPECT_EQ(rotationOf(*menu->indicators()[0]), 0);
  EXPECT_NEAR(rotationOf(*menu->indicators()[1]), M_PI, 1e-12);
  // Long enough for a removal left over from the switch to run; the list must still be there.
  driver().advance(1);
  EXPECT_TRUE(isOnScreen(menu->tableView()));
}

// The first close is due to remove the views after 0.2 seconds. Reopening at 0.1 has to cancel or
// outdate that removal, or the list would vanish while isShow is still true; time then runs on to
// 0.6, well past it.
TEST_F(PDQPullDownMenuTest, ReopeningBeforeTheFoldEndsKeepsTheListOpen) {
  auto menu = showMenu(kKinds);
  tapColumn(menu, 0);
  tapColumn(menu, 0);
  driver().advance(0.1);
  tapColumn(menu, 0);
  driver().advance(0.5);
  EXPECT_TRUE(menu->isShow());
  EXPECT_TRUE(isOnScreen(menu->tableView()));
  EXPECT_TRUE(isOnScreen(menu->backGroundView()));
  tapRow(menu, 3);
  EXPECT_THAT(recorder_->chosen, ElementsAre(Pair(0, 3)));
}

TEST_F(PDQPullDownMenuTest, ShortOrMissingInputsNeverCrash) {
  // A starting row that a column lacks leaves that column's title empty.
  auto menu = showMenu({{"全部", "投资", "回款"}, {"近一月"}, {}}, 2);
  EXPECT_EQ(menu->titles()[0]->text(), "回款");
  EXPECT_EQ(menu->titles()[1]->text(), "");
  EXPECT_EQ(menu->titles()[2]->text(), "");
  // An empty column opens an empty list.
  ASSERT_TRUE(driver().tap(menu->indicators()[2]));
  EXPECT_EQ(menu->currentSelectedMenudIndex(), 2);
  EXPECT_EQ(menu->tableView()->frame().height(), 0);
  // A row that is not in the column is not chosen.
  menu->tableViewDidSelectRowAtIndexPath(menu->tableView(), {0, 0});
  // The selection method is called directly because an empty list has no cell to tap.
  EXPECT_TRUE(recorder_->chosen.empty());
  EXPECT_EQ(menu->titles()[2]->text(), "");

  auto negative = showMenu(kKinds, -1);
  EXPECT_EQ(negative->titles()[0]->text(), "");

  // No columns: the bar takes taps and does nothing.
  auto empty = showMenu({});
  EXPECT_EQ(empty->numOfMenu(), 0);
  ASSERT_TRUE(driver().tap(empty));
  EXPECT_FALSE(empty->isShow());
  // A menu made from no columns still owns a list, unlike the plain bar at the end, whose
  // tableView is null.
  EXPECT_EQ(empty->tableView()->numberOfRowsInSection(0), 0);

  // Columns narrower than their margin, or no width at all, give titles no width.
  for (double width : {60.0, 0.0}) {
    // Three columns on 60 points leave 20 - 25 = -5 for a title, and on 0 points -25; both must be
    // held at 0.
    auto narrow = showMenu({{"全部"}, {"投资"}, {"回款"}}, 0, {width, 568});
    for (const auto& title : narrow->titles()) EXPECT_EQ(title->bounds().width(), 0) << width;
  }

  // A plain bar has no columns, no list and no taps.
  auto plain = PDQPullDownMenu::create(ui::Rect(0, 0, 320, 64));
  EXPECT_EQ(plain->numOfMenu(), 0);
  EXPECT_EQ(plain->tableView(), nullptr);
  EXPECT_TRUE(plain->gestureRecognizers().empty());
}

TEST_F(PDQPullDownMenuTest, OpenMenuMatchesItsPicture) {
  auto menu = showMenu(kKinds, 0);
  tapColumn(menu, 0);
  // Lets the arrow's 0.25 second turn finish, so the snapshot does not catch it halfway.
  driver().advance(0.25);
  const std::string actual = driver().snapshot("pdq_pull_down_menu_open.png");
  ASSERT_FALSE(actual.empty());
  const auto golden = std::filesystem::path(QINGLAN_GOLDEN_DIR) / "pdq_pull_down_menu_open.png";
  EXPECT_TRUE(testing::ImageCompare::matches(actual, golden.string()));
}

}  // namespace
