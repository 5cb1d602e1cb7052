/*
 * Checks a product's information screen with its three tabs: project details, risk measures and
 * investment records. The screen first asks for the information with opt 4002, whose user_type
 * decides between the company page VC0 and the personal page VC1, and after that for the records
 * with opt 4003, which fill the table of VC3. A test replaces an answer before it opens the
 * screen. openLoaded() waits for the records table, so tests in which either answer fails use
 * open() and wait for the message instead. One test leaves out the server and feeds the risk page
 * directly.
 */
#include "invest/FinancialAllViewController.h"

#include <gtest/gtest.h>

#include "core/widgets/SJAvatarBrowser.h"
#include "invest/BorrowIDModel.h"
#include "invest/FinancialFirstViewController.h"
#include "invest/FinancialModel.h"
#include "invest/FinancialOtherViewController.h"
#include "invest/FinancialThreeViewController.h"
#include "invest/FinancialTwoViewController.h"
#include "invest/InvestFixture.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/ImageView.h"

namespace {

class FinancialAllViewControllerTest : public invest_test::InvestFixture {
 protected:
  // `title` is the product's, which the detail hands over.
  std::shared_ptr<FinancialAllViewController> open(long id, long cont = 0,
                                                   const std::string& title = "标题") {
    // A plain controller goes underneath, so the tabs are pushed onto a stack as they would be
    // from a detail screen and can be popped again.
    showInNavigation(ui::ViewController::create());
    auto tabs = FinancialAllViewController::create();
    // The starting tab, the id and the title are all set before the push, so they are in place
    // when the screen comes up. The tab index counts from 0: a cont of 2 opens the records.
    tabs->setCont(cont);
    tabs->setID(id);
    tabs->setTitle(title);
    navigation_->pushViewController(tabs, false);
    return tabs;
  }

  // Opens the tabs and waits for both answers.
  std::shared_ptr<FinancialAllViewController> openLoaded(long id, long cont = 0,
                                                         const std::string& title = "标题") {
    auto tabs = open(id, cont, title);
    // The records table is the last thing to appear, since its request follows the information, so
    // its presence means that both answers were handled. EXPECT_TRUE is used because ASSERT_TRUE
    // cannot stand in a function that returns a value.
    EXPECT_TRUE(runUntil([&] { return tabs->VC3() && tabs->VC3()->tableView(); }));
    driver().advance(1);
    return tabs;
  }

  bool serverSawPath(const std::string& path) const {
    for (const auto& r : server_->requests())
      if (r.path == path) return true;
    return false;
  }
};

TEST_F(FinancialAllViewControllerTest, CompanyBorrowerGetsTheCompanyPageWithTheLicenceFromTheTopLevel) {
  auto tabs = openLoaded(1);
  ASSERT_TRUE(tabs->VC0());
  EXPECT_FALSE(tabs->VC1());
  auto page = tabs->VC0();
  EXPECT_EQ(page->nameLable()->text(), "杭州青禾茶业有限公司");
  EXPECT_EQ(page->businessLable()->text(), "330106000123456");
  EXPECT_EQ(page->foundingTimeLable()->text(), "2012-04-18");
  EXPECT_EQ(page->companyAreaLable()->text(), "茶叶种植、加工与销售");
  EXPECT_EQ(page->legalPersonLable()->text(), "周**");
  EXPECT_EQ(page->registeredCapitalLabel()->text(), "500 元人民币");
  EXPECT_EQ(page->addressLable()->text(), "杭州市西湖区龙井路88号");
  // Every value stands on its caption's line.
  for (int i = 0; i < 7; ++i) {
    // Captions carry the tags 10000 to 10006 from top to bottom, and the values below are listed
    // in the same order, so index i pairs a value with its caption.
    auto caption = page->financialScrollView()->viewWithTag(10000 + i);
    ASSERT_TRUE(caption);
    auto values = {page->nameLable(),        page->businessLable(),    page->foundingTimeLable(),
                   page->companyAreaLable(), page->legalPersonLable(), page->registeredCapitalLabel(),
                   page->addressLable()};
    EXPECT_DOUBLE_EQ((values.begin() + i)->get()->frame().minY(), caption->frame().minY());
  }

  const auto info = server_->requestsWithOpt("4002");
  const auto records = server_->requestsWithOpt("4003");
  ASSERT_EQ(info.size(), 1u);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(info[0].params.at("borrowId"), "1");
  EXPECT_EQ(records[0].params.at("borrowId"), "1");
  // The records are asked for without a page number, so the answer has to hold the full list.
  EXPECT_EQ(records[0].params.count("currPage"), 0u);
  // The small margin lets equal times pass: the information must not be asked for later than the
  // records, but both may carry the same time.
  EXPECT_LT(info[0].time, records[0].time + 1e-9);
  EXPECT_EQ(tabs->VC3()->dataArray().size(), 12u);
}

TEST_F(FinancialAllViewControllerTest, LicenceInsideTheCompanyOnlyLeavesItsRowEmpty) {
  const Json answer = {{"error", 0},
                       {"borrowTitle", "x"},
                       {"user_type", 1},
                       {"companyInfo", {{"company_name", "甲公司"}, {"busiCode", "999"}}},
                       {"riskList", Json::array()}};
  // The licence number is read beside companyInfo, not inside it, so the busiCode placed in the
  // company here must not reach the screen.
  server_->setFixture("4002", answer);
  auto tabs = openLoaded(8);
  ASSERT_TRUE(tabs->VC0());
  EXPECT_EQ(tabs->VC0()->nameLable()->text(), "甲公司");
  EXPECT_EQ(tabs->VC0()->businessLable()->text(), "");
  // With no capital in the answer the whole text stays empty; the unit seen in "500 元人民币" is not
  // shown on its own.
  EXPECT_EQ(tabs->VC0()->registeredCapitalLabel()->text(), "");
}

TEST_F(FinancialAllViewControllerTest, PersonalBorrowerGetsTwoColumnsAndTheDescription) {
  auto tabs = openLoaded(2);
  ASSERT_TRUE(tabs->VC1());
  EXPECT_FALSE(tabs->VC0());
  auto page = tabs->VC1();
  struct Row {
    std::shared_ptr<ui::Label> value;
    int captionTag;
    const char* text;
  };
  // The middle number is the caption's position, counted from left to right and then down. Even
  // positions stand in the left column at x = 15 and odd ones in the right at x = 160, so position
  // 5, the car, is on the right of the third line.
  const Row rows[] = {{page->realNameLable(), 0, "王**"},  {page->maritalLable(), 1, "已婚"},
                      {page->sexLable(), 2, "女"},         {page->cityLable(), 3, "浙江杭州"},
                      {page->ageLable(), 4, "34"},         {page->carLable(), 5, "有"},
                      {page->educationLable(), 6, "本科"}, {page->hostLabel(), 7, "有"}};
  for (const auto& row : rows) {
    auto caption = page->financialScrollView()->viewWithTag(10000 + row.captionTag);
    ASSERT_TRUE(caption);
    EXPECT_EQ(row.value->text(), row.text);
    EXPECT_DOUBLE_EQ(row.value->frame().minY(), caption->frame().minY()) << row.text;
    EXPECT_DOUBLE_EQ(caption->frame().minX(), row.captionTag % 2 == 0 ? 15 : 160) << row.text;
    EXPECT_DOUBLE_EQ(row.value->frame().minX(), caption->frame().maxX() + 10) << row.text;
  }
  // One paragraph, then the picture right at its bottom; 150 points of room after the picture.
  const double heading = page->borrowDetailsLable()->frame().maxY();
  // The paragraph and the picture are found by being the last two subviews, so this depends on the
  // page adding the description after its captions and values.
  auto paragraph = page->financialScrollView()->subviews().end()[-2];
  auto picture = std::dynamic_pointer_cast<ui::ImageView>(page->financialScrollView()->subviews().back());
  ASSERT_TRUE(picture);
  EXPECT_DOUBLE_EQ(paragraph->frame().minY(), heading + 20);
  EXPECT_DOUBLE_EQ(picture->frame().minY(), paragraph->frame().maxY());
  EXPECT_DOUBLE_EQ(picture->frame().height(), 210);
  EXPECT_DOUBLE_EQ(page->financialScrollView()->contentSize().height, picture->frame().maxY() + 150);
  EXPECT_TRUE(page->financialScrollView()->superview());
}

TEST_F(FinancialAllViewControllerTest, UserTypesOtherThanTheNumberOneGiveThePersonalPage) {
  // The text "1" is in the list because the comparison is with a number: text does not select the
  // company page. The null stands for an answer without the key, which is left out below.
  for (Json type : {Json(0), Json(2), Json("1"), Json()}) {
    SCOPED_TRACE(type.dump());
    Json answer = {{"error", "0"}, {"borrowTitle", "x"}, {"realName", "赵**"}};
    if (!type.is_null()) answer["user_type"] = type;
    server_->setFixture("4002", answer);
    auto tabs = openLoaded(8);
    EXPECT_TRUE(tabs->VC1());
    EXPECT_FALSE(tabs->VC0());
  }
}

TEST_F(FinancialAllViewControllerTest, OpensOnTheTappedRowsTabAndFollowsTapsAndSwipes) {
  auto tabs = openLoaded(2, 2);
  // The width of one page. The line under the titles covers a third of it, so on tab 2 it starts
  // at 640 / 3, about 213.3.
  const double w = 320;
  EXPECT_DOUBLE_EQ(tabs->finScrollView()->contentOffset().x, 2 * w);
  EXPECT_EQ(tabs->chagneBut()->currentTitle(), "投资记录");
  EXPECT_DOUBLE_EQ(tabs->lineView()->frame().minX(), 2 * w / 3);
  EXPECT_EQ(tabs->VC3()->tableView()->numberOfRowsInSection(0), 3);

  driver().tap("风控措施");
  driver().advance(1);
  EXPECT_DOUBLE_EQ(tabs->finScrollView()->contentOffset().x, w);
  EXPECT_TRUE(tabs->chagneBut()->isSelected());
  EXPECT_EQ(tabs->chagneBut()->currentTitle(), "风控措施");
  EXPECT_DOUBLE_EQ(tabs->lineView()->frame().minX(), w / 3);

  // Just past half a page towards the first tab switches to it.
  tabs->finScrollView()->setContentOffset(ui::Point{w * 0.5 - 1, 0});
  driver().advance(1);
  EXPECT_EQ(tabs->chagneBut()->currentTitle(), "项目详情");
  EXPECT_DOUBLE_EQ(tabs->lineView()->frame().minX(), 0);
  // The page nearest to the offset wins. 1.5 * 320 + 1 is 481, just over halfway from tab 1 to tab
  // 2, so the records are selected; the 159 used before was just short of halfway to tab 1 and
  // gave tab 0.
  tabs->finScrollView()->setContentOffset(ui::Point{w * 1.5 + 1, 0});
  driver().advance(1);
  EXPECT_EQ(tabs->chagneBut()->currentTitle(), "投资记录");
}

TEST_F(FinancialAllViewControllerTest, RecordsShowExactlyAsSentAndNoFurtherPageIsAsked) {
  Json list = Json::array();
  for (int i = 0; i < 25; ++i) {
    // Adding 10 to the index keeps the seconds at two digits, from 10 to 34, so the times are well
    // formed and the first row shows 10.
    list.push_back({{"name", "用户" + std::to_string(i)},
                    {"invest_amount", std::to_string(100 + i) + ".00"},
                    {"time", "2026-12-01 10:00:" + std::to_string(10 + i)}});
  }
  // The last row has a null name, an amount sent as a number and no time. It must still count as a
  // row, with an empty name and the amount shown as "5", without added decimals.
  list.push_back({{"name", nullptr}, {"invest_amount", 5}});
  server_->setFixture("4003", Json{{"error", 0}, {"list", list}});
  auto tabs = openLoaded(2, 2);
  auto table = tabs->VC3()->tableView();
  EXPECT_EQ(table->numberOfRowsInSection(0), 26);
  auto cell =
      std::dynamic_pointer_cast<CReditorTableViewCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->nameLable()->text(), "用户0");
  EXPECT_EQ(cell->timeLable()->text(), "2026-12-01 10:00:10");
  EXPECT_EQ(cell->investLable()->text(), "100.00");
  EXPECT_EQ(cell->investLable()->frame(), ui::Rect(160, 30, 140, 20));
  EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::none);
  // Brings row 25 on screen before its cell is asked for. Reaching the end is also the moment at
  // which a paged list would ask for more, which the request count below rules out.
  driver().swipeToEnd(table, testing::Driver::Direction::up);
  auto last =
      std::dynamic_pointer_cast<CReditorTableViewCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, 25}));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->nameLable()->text(), "");
  EXPECT_EQ(last->investLable()->text(), "5");
  driver().advance(2);
  EXPECT_EQ(requestsOf("4003"), 1u);
}

TEST_F(FinancialAllViewControllerTest, FailedInformationLeavesTheScreenEmptyAndAsksForNoRecords) {
  server_->setFixture("4002", Json{{"error", 1}, {"msg", "该标不存在"}});
  auto tabs = open(2);
  ASSERT_TRUE(runUntil([&] { return lastHud() == "该标不存在"; }));
  // Gives a wrongly sent records request time to reach the server before the count is checked.
  driver().advance(1);
  EXPECT_FALSE(tabs->finScrollView());
  EXPECT_FALSE(driver().showsText("风控措施"));
  EXPECT_EQ(requestsOf("4003"), 0u);
}

TEST_F(FinancialAllViewControllerTest, FailedRecordsLeaveTheirPageEmptyAndTheOthersUsable) {
  server_->setFixture("4003", Json{{"error", 2}});
  auto tabs = open(2, 1);
  ASSERT_TRUE(runUntil([&] { return lastHud() == "服务器繁忙,请稍后再试"; }));
  // The records page itself exists and just has no table, while the layout height of VC2 shows
  // that its content was still laid out.
  EXPECT_FALSE(tabs->VC3()->tableView());
  EXPECT_GT(tabs->VC2()->lowHight(), 0);
}

TEST_F(FinancialAllViewControllerTest, FailedInformationRequestBuildsNoTabsAndShowsItsSign) {
  // A first listing brings the access token.
  openLoaded(2);
  // The listing above already asked for records, so the final check compares with this count
  // instead of 0.
  const auto recordsAsked = requestsOf("4003");
  for (const auto& c : kRequestFailures) {
    SCOPED_TRACE(c.name);
    ui::MessageHUD::reset();
    // The failure is armed before the screen opens, because opening it sends the request.
    failNext("4002", c.failure);
    auto tabs = open(2);
    ASSERT_TRUE(awaitFailure());
    expectSignOf(c);
    EXPECT_FALSE(tabs->finScrollView());
    // A failure does not close the screen: the empty tabs stay on top of the stack.
    EXPECT_EQ(navigation_->topViewController(), tabs);
  }
  EXPECT_EQ(requestsOf("4003"), recordsAsked);
}

TEST_F(FinancialAllViewControllerTest, AnswerWithNeitherInformationNorRecordsOnlyRetitles) {
  auto tabs = open(2);
  // Hands an answer straight to the success handler. Its opt is neither 4002 nor 4003, so no page
  // is built or filled, and the title alone changes, in the navigation item and in the model.
  tabs->httpResponseSuccessDataTaskDidSuccessWithObject(
      nullptr, nullptr, Json{{"error", 0}, {"title", "新标题"}, {"opt", 4004}});
  EXPECT_EQ(tabs->navigationItem()->title(), "新标题");
  EXPECT_EQ(tabs->model()->title(), "新标题");
}

TEST_F(FinancialAllViewControllerTest, RiskPageLaysTextAndPicturesOutInOrder) {
  auto page = ui::ViewController::make<FinancialTwoViewController>();
  page->setArray(Json::array({{{"content_type", 0}, {"content", "第一段"}},
                              {{"content_type", 1}, {"content", "/upload/risk/a.jpg"}},
                              {{"content_type", 0}, {"content", "第二段"}}}));
  const auto& views = page->scrollView()->subviews();
  ASSERT_EQ(views.size(), 3u);
  // Text leaves 20 points above itself, while a picture follows directly on what comes before it.
  // So the first text starts at 20, the picture touches its lower edge, and the second text begins
  // 20 below the picture.
  EXPECT_DOUBLE_EQ(views[0]->frame().minY(), 20);
  EXPECT_DOUBLE_EQ(views[1]->frame().minY(), views[0]->frame().maxY());
  EXPECT_EQ(views[1]->frame().size, (ui::Size{320, 300}));
  EXPECT_DOUBLE_EQ(views[2]->frame().minY(), views[1]->frame().maxY() + 20);
  EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(views[0])->attributedText()->string(), "       第一段");
  EXPECT_DOUBLE_EQ(page->scrollView()->contentSize().height, views[2]->frame().maxY());

  auto opening = ui::ViewController::make<FinancialTwoViewController>();
  // Content types 1 and 2 both give pictures. One that opens the page starts at 80 rather than 0,
  // and with a height of 300 the next starts at 380.
  opening->setArray(Json::array({{{"content_type", 2}, {"content", "/upload/risk/b.jpg"}},
                                 {{"content_type", 1}, {"content", "/upload/risk/c.jpg"}}}));
  ASSERT_EQ(opening->scrollView()->subviews().size(), 2u);
  EXPECT_DOUBLE_EQ(opening->scrollView()->subviews()[0]->frame().minY(), 80);
  EXPECT_DOUBLE_EQ(opening->scrollView()->subviews()[1]->frame().minY(), 380);

  auto empty = ui::ViewController::make<FinancialTwoViewController>();
  // A null list counts as no content and leaves the scroll height at 0.
  empty->setArray(Json());
  EXPECT_DOUBLE_EQ(empty->scrollView()->contentSize().height, 0);
}

TEST_F(FinancialAllViewControllerTest, PicturesComeOnlyFromPathsThatStayOnTheServer) {
  // Joined to a server address, the last three paths could lead elsewhere: two slashes begin a new
  // host, an @ turns what stands before it into user information, and the dots with a backslash
  // can climb out of the folder. The first path alone is to be fetched.
  Json answer = {{"error", 0},
                 {"borrowTitle", "x"},
                 {"user_type", 0},
                 {"riskList", Json::array({{{"content_type", 1}, {"content", "/upload/risk/ok.jpg"}},
                                           {{"content_type", 1}, {"content", "//evil.example/a.jpg"}},
                                           {{"content_type", 1}, {"content", "@evil.example/b.jpg"}},
                                           {{"content_type", 1}, {"content", "/upload/..\\c.jpg"}}})}};
  server_->setFixture("4002", answer);
  openLoaded(8, 1);
  ASSERT_TRUE(runUntil([&] { return serverSawPath("/upload/risk/ok.jpg"); }));
  // The good picture has arrived by now; running until idle gives requests for the other three the
  // chance to show up before they are counted.
  driver().runUntilIdle();
  int pictures = 0;
  for (const auto& r : server_->requests())
    if (r.path.find("/upload") != std::string::npos || r.path.find("evil") != std::string::npos) ++pictures;
  EXPECT_EQ(pictures, 1);
}

TEST_F(FinancialAllViewControllerTest, TappedDescriptionPictureIsTheOneEnlarged) {
  auto tabs = openLoaded(1);
  auto scroll = tabs->VC0()->financialScrollView();
  std::shared_ptr<ui::ImageView> picture;
  // There is no break, so this keeps the last picture among the subviews, the one that belongs to
  // the description.
  for (const auto& v : scroll->subviews())
    if (auto p = std::dynamic_pointer_cast<ui::ImageView>(v)) picture = p;
  ASSERT_TRUE(picture);
  // A new image object is put into the view, so the comparison at the end shows that this very
  // object was enlarged and not another picture of the page.
  auto image = ui::Image::filled(ui::Color::rgb255(10, 20, 30), ui::Size{40, 30});
  picture->setImage(image);
  driver().tap(picture);
  driver().advance(1);
  auto window = ui::Application::shared().keyWindow();
  // The enlarged picture is looked for in the window's last subview, because it is laid over the
  // whole screen and not inside the page.
  auto enlarged = std::dynamic_pointer_cast<ui::ImageView>(
      window->subviews().back()->viewWithTag(SJAvatarBrowser::kImageTag));
  ASSERT_TRUE(enlarged);
  EXPECT_EQ(enlarged->image(), image);
}

// A picture of the page (wider than 200 points) that has been decoded and shown.
bool showsAWidePicture(const std::shared_ptr<ui::View>& view) {
  // Tests the view itself and then its subviews, depth first, and stops at the first match. The
  // image has to be set as well, since the picture view has its size before the download is done.
  if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(view);
      picture && picture->image() && picture->frame().width() > 200)
    return true;
  for (const auto& subview : view->subviews())
    if (showsAWidePicture(subview)) return true;
  return false;
}

TEST_F(FinancialAllViewControllerTest, ProjectPagesOfBothBorrowerKindsMatchTheirReferences) {
  // The pages' pictures come over the network and are decoded on a worker: the pictures are taken once
  // they show, however slowly the machine runs.
  auto openShown = [&](long id, const char* title) {
    // Tab 0 is the project page, the one that is compared. The title is passed on because it is
    // part of the picture.
    auto tabs = openLoaded(id, 0, title);
    EXPECT_TRUE(runUntil([&] {
      driver().advance(0.1);
      // Only the project page counts: the risk page's pictures may come first.
      auto project = tabs->VC0() ? tabs->VC0()->view() : tabs->VC1() ? tabs->VC1()->view() : nullptr;
      return project && showsAWidePicture(project);
    }));
    // Lets remaining animations end after the picture has appeared, so that the comparison sees a
    // still screen.
    driver().advance(1);
  };
  openShown(1, "青岚稳盈 QL2026-A01");
  EXPECT_TRUE(matchesGolden("info_company"));
  navigation_->popViewControllerAnimated(false);
  openShown(2, "青岚短盈 QL2026-B02");
  EXPECT_TRUE(matchesGolden("info_personal"));
}

}  // namespace
