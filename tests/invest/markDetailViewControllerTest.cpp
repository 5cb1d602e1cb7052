#include "invest/markDetailViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/widgets/SJAvatarBrowser.h"
#include "invest/InvestFixture.h"
#include "invest/InvestRoadScreens.h"
#include "invest/markDetailCell.h"
#include "invest/markDetailHerderView.h"
#include "invest/markDetailModel.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/RefreshHeader.h"
#include "shell/ScreenFactory.h"

namespace {

class markDetailViewControllerTest : public invest_test::InvestFixture {
 protected:
  // The loan information of `id` pushed over a plain screen, its answers in.
  std::shared_ptr<markDetailViewController> open(long id) {
    root_ = ui::ViewController::create();
    showInNavigation(root_);
    auto information = markDetailViewController::create();
    information->setID(id);
    navigation_->pushViewController(information, false);
    // Until the answer, the loading overlay covers the screen.
    auto hud = ui::ProgressHUD::HUDForView(information->view());
    EXPECT_TRUE(hud && hud->labelText() == markDetailViewController::kLoading);
    EXPECT_TRUE(waitForRequests("4002", 2));
    EXPECT_TRUE(runUntil([&] { return information->herder() || !ui::MessageHUD::history().empty(); }));
    driver().runUntilIdle();
    return information;
  }

  // A "4002" answer with the given lists (a null value leaves the key out, "null" sends JSON null).
  static Json answer(const Json& describeList, const Json& riskList) {
    Json reply = {{"error", 0},
                  {"msg", "成功"},
                  {"borrowTitle", "青岚短盈 QL2026-B02"},
                  {"realName", "王**"},
                  {"sex", "女"},
                  {"age", "34"},
                  {"education", "本科"},
                  {"marital", "已婚"},
                  {"city", "浙江杭州"},
                  {"car", nullptr},
                  {"hose", "有"},
                  {"purpose", "资金周转"},
                  {"describeStr", "个人消费周转"}};
    if (!describeList.is_null())
      reply["describeList"] = describeList == "null" ? Json(nullptr) : describeList;
    if (!riskList.is_null()) reply["riskList"] = riskList;
    return reply;
  }

  static Json entry(int type, const std::string& content) {
    return {{"content_type", type}, {"content", content}};
  }

  double rowHeight(const std::shared_ptr<markDetailViewController>& screen, int row) {
    return screen->tableViewHeightForRowAtIndexPath(screen->tableView(), ui::IndexPath{0, row});
  }

  std::shared_ptr<ui::ViewController> root_;
};

TEST_F(markDetailViewControllerTest, ShowsTheBorrowerAndTheLoanDescription) {
  auto screen = open(2);
  // The pull-to-refresh starts with the view and the appearance asks too.
  ASSERT_EQ(requestsOf("4002"), 2u);
  for (const auto& request : server_->requestsWithOpt("4002")) EXPECT_EQ(request.params.at("borrowId"), "2");
  EXPECT_EQ(screen->title(), "青岚短盈 QL2026-B02");
  ASSERT_TRUE(screen->herder());
  EXPECT_EQ(screen->herder()->realName()->text(), "王**");
  EXPECT_EQ(screen->herder()->education()->text(), "本科");
  EXPECT_EQ(screen->count(), 0);
  EXPECT_TRUE(screen->button()->isSelected());
  EXPECT_FALSE(screen->button1()->isSelected());
  ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_GT(rowHeight(screen, 0), 20);
  EXPECT_DOUBLE_EQ(rowHeight(screen, 1), 230);
  EXPECT_TRUE(
      driver().showsText("借款人工作稳定，收入来源可靠，本次借款用于短期资金周转，还款来源为工资收入。"));
  // The loading overlay went with the answer.
  auto hud = ui::ProgressHUD::HUDForView(screen->view());
  EXPECT_TRUE(!hud || !hud->isShowing());
}

TEST_F(markDetailViewControllerTest, TabsSwitchByButtonSwipeAndPullUp) {
  auto screen = open(2);
  driver().tap(markDetailViewController::kRiskTab);
  EXPECT_EQ(screen->count(), 1);
  EXPECT_TRUE(screen->button1()->isSelected());
  EXPECT_FALSE(screen->button()->isSelected());
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
  // A right swipe on the risk tab does nothing; a left one goes back.
  driver().swipe(screen->tableView(), testing::Driver::Direction::right);
  EXPECT_EQ(screen->count(), 1);
  driver().swipe(screen->tableView(), testing::Driver::Direction::left);
  EXPECT_EQ(screen->count(), 0);
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
  driver().swipe(screen->tableView(), testing::Driver::Direction::left);
  EXPECT_EQ(screen->count(), 0);
  driver().swipe(screen->tableView(), testing::Driver::Direction::right);
  EXPECT_EQ(screen->count(), 1);
  driver().tap(markDetailViewController::kLoanTab);
  EXPECT_EQ(screen->count(), 0);

  // Pulled up beyond the end of the description by just over 100 points.
  const auto table = screen->tableView();
  const double beyond = table->contentSize().height - table->frame().height() + 100;
  table->setContentOffset(ui::Point{0, beyond + 0.05});
  screen->scrollViewDidScroll(table);
  EXPECT_EQ(screen->count(), 1);
  EXPECT_TRUE(screen->button1()->isSelected());
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);
  // No request goes out for a switch.
  EXPECT_EQ(requestsOf("4002"), 2u);
}

TEST_F(markDetailViewControllerTest, EntriesOfBothTabsTakeTheirKindsHeight) {
  struct Case {
    const char* name;
    Json describeList;
    Json riskList;
    std::vector<double> loanHeights;  // a negative height: measured, more than 20
    std::vector<double> riskHeights;
  };
  const Case cases[] = {
      {"no entry list: the plain description", "null", Json::array(), {45}, {}},
      {"empty lists", Json::array(), Json::array(), {}, {}},
      {"no lists at all", nullptr, nullptr, {}, {}},
      {"text and picture",
       Json::array({entry(0, "借款用途说明"), entry(1, "/upload/a.jpg")}),
       Json::array({entry(1, "/upload/a.jpg"), entry(2, "其他"), entry(0, "担保说明")}),
       {-1, 230},
       {230, 0, -1}},
      {"lists of the wrong kind", "借款", Json::object(), {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->setFixture("4002", answer(c.describeList, c.riskList));
    auto screen = open(9);
    for (int tab = 0; tab < 2; ++tab) {
      const auto& heights = tab == 0 ? c.loanHeights : c.riskHeights;
      driver().tap(tab == 0 ? markDetailViewController::kLoanTab : markDetailViewController::kRiskTab);
      ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), static_cast<int>(heights.size())) << tab;
      for (std::size_t row = 0; row < heights.size(); ++row) {
        if (heights[row] < 0) {
          EXPECT_GT(rowHeight(screen, static_cast<int>(row)), 20) << tab << row;
        } else {
          EXPECT_DOUBLE_EQ(rowHeight(screen, static_cast<int>(row)), heights[row]) << tab << row;
        }
      }
    }
    navigation_->popViewControllerAnimated(false);
  }
}

TEST_F(markDetailViewControllerTest, PlainDescriptionAndNullsShowAsText) {
  server_->setFixture("4002", answer("null", Json::array()));
  auto screen = open(9);
  EXPECT_TRUE(driver().showsText("个人消费周转"));
  // A null car reads as empty text.
  EXPECT_EQ(screen->herder()->car()->text(), "");
  EXPECT_FALSE(driver().showsText("<null>"));
}

TEST_F(markDetailViewControllerTest, RiskPictureComesFromTheServerAndATapEnlargesIt) {
  server_->setFixture("4002", answer(Json::array(), Json::array({entry(1, "/upload/risk/r.jpg")})));
  auto screen = open(9);
  driver().tap(markDetailViewController::kRiskTab);
  window_->layoutIfNeeded();
  EXPECT_TRUE(runUntil([&] {
    for (const auto& r : server_->requests())
      if (r.path == "/upload/risk/r.jpg") return true;
    return false;
  }));
  auto cell = std::dynamic_pointer_cast<RiskControlCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->image()->frame(), ui::Rect(15, 5, ui::Screen::main().bounds().width() - 30, 210));
  auto picture = ui::Image::filled(ui::Color::rgb255(1, 2, 3), ui::Size{20, 10});
  cell->image()->setImage(picture);
  driver().tap(cell->image());
  driver().advance(1);
  auto enlarged = std::dynamic_pointer_cast<ui::ImageView>(
      window_->subviews().back()->viewWithTag(SJAvatarBrowser::kImageTag));
  ASSERT_TRUE(enlarged);
  EXPECT_EQ(enlarged->image(), picture);
}

TEST_F(markDetailViewControllerTest, PathsThatLeaveTheServerLoadNothing) {
  for (const char* path : {"//elsewhere.example/r.jpg", "upload/r.jpg", "/a@b/r.jpg"}) {
    SCOPED_TRACE(path);
    auto cell = RiskControlCell::cellWithTableView(nullptr);
    cell->setModel({1, path, ""});
    driver().runUntilIdle();
    EXPECT_FALSE(cell->image()->image());
  }
}

TEST_F(markDetailViewControllerTest, RefusedAnswerKeepsWhatIsShown) {
  auto screen = open(2);
  struct Case {
    Json reply;
    const char* shown;
  };
  const Case cases[] = {{{{"error", 1}}, "服务器繁忙,请稍后再试"},
                        {{{"error", "7"}, {"msg", "标不存在"}}, "标不存在"}};
  for (const auto& c : cases) {
    server_->enqueue("4002", standin::Canned{.answer = c.reply});
    const auto sent = requestsOf("4002");
    ui::RefreshHeader::headerOf(screen->tableView())->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return lastHud() == c.shown; }));
    EXPECT_EQ(requestsOf("4002"), sent + 1);
    EXPECT_FALSE(ui::RefreshHeader::headerOf(screen->tableView())->isRefreshing());
    EXPECT_EQ(screen->title(), "青岚短盈 QL2026-B02");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
  }
}

TEST_F(markDetailViewControllerTest, TransportFailuresEndTheRefreshing) {
  auto screen = open(2);
  for (const auto& failure : kRequestFailures) {
    SCOPED_TRACE(failure.name);
    ui::MessageHUD::reset();
    ui::ProgressHUD::clearHistory();
    failNext("4002", failure.failure);
    ui::RefreshHeader::headerOf(screen->tableView())->beginRefreshing();
    ASSERT_TRUE(awaitFailure());
    expectSignOf(failure);
    EXPECT_FALSE(ui::RefreshHeader::headerOf(screen->tableView())->isRefreshing());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    net::Reachability::shared().forceState(true);
  }
}

TEST_F(markDetailViewControllerTest, OneTimeoutAlertPerAppearance) {
  auto screen = open(2);
  for (int round = 0; round < 2; ++round) {
    failNext("4002", Failure::timeOut);
    screen->initData();
    ASSERT_TRUE(awaitFailure());
  }
  // The second time-out of the same appearance stays silent.
  expectTimeoutAlertThenClose();
  EXPECT_EQ(screen->network(), 2);
}

TEST_F(markDetailViewControllerTest, BackPopsAndTheFactoryOpensIt) {
  registerInvestRoadScreens();
  auto made = ScreenFactory::make(ScreenFactory::Screen::loanInformation, Json{{"id", "3"}});
  auto screen = std::dynamic_pointer_cast<markDetailViewController>(made);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->ID(), 3);
  root_ = ui::ViewController::create();
  showInNavigation(root_);
  navigation_->pushViewController(screen, false);
  ASSERT_TRUE(runUntil([&] { return screen->herder() != nullptr; }));
  screen->back();
  driver().advance(1);
  EXPECT_EQ(navigation_->topViewController(), root_);
}

TEST_F(markDetailViewControllerTest, LoanInformationMatchesItsReference) {
  server_->setFixture(
      "4002", answer(Json::array({entry(0, "借款人工作稳定，收入来源可靠，本次借款用于短期资金周转。"),
                                  entry(0, "借款企业以其应收账款提供质押。")}),
                     Json::array({entry(0, "本项目由合作担保机构提供本息全额担保。")})));
  open(2);
  driver().advance(1);
  EXPECT_TRUE(matchesGolden("loan_information"));
  driver().tap(markDetailViewController::kRiskTab);
  EXPECT_TRUE(matchesGolden("loan_information_risk"));
}

}  // namespace
