/*
 * Exercises the first step of the loan wizard, where the answer to request 1003 presets the combo
 * boxes, picks go into accountInfo(), and 下一步 checks them and passes them to the next step as a
 * LoanHandOver. The tests address each list by its tag and act on it through the fixture's pick
 * and namesOf. Login, network and queued answers are arranged before openWizard, because opening
 * the wizard is what sends the request. The later tests feed it failures and odd answers and check
 * that the lists stay disabled and the loading overlay ends.
 */
#include "borrow/UserMessageVCtr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "borrow/BorrowFixture.h"
#include "borrow/BorrowMoneyVCtr.h"
#include "platform/ui/views/TableViewCell.h"

namespace {

using Tags = UserMessageVCtr;

class UserMessageVCtrTest : public borrow_test::BorrowFixture {
 protected:
  std::string labelOf(UserMessageVCtr& step1, int tag) { return step1.comboBoxWithTag(tag)->labelText(); }
};

TEST_F(UserMessageVCtrTest, FrameOpensTheWizardWhichAsksForTheApplicantAndPresetsEveryPick) {
  auto step1 = openWizard();
  ASSERT_TRUE(step1);
  const auto asked = server_->requestsWithOpt("1003");
  // A count of exactly one also catches a step that loads its record twice while opening.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].params.at("id"), "10086");
  EXPECT_EQ(step1->navigationItem()->title(), "申请借款");
  // The first three texts are this applicant's own values, the rest are captions and the button,
  // so both the filling and the layout are covered.
  for (const char* text : {"林青岚", "13800000000", "370202198801012345", "性别", "户口所在地", "现居住地址",
                           "最高学历", "婚姻状况", "购房情况", "购车情况", "下一步"}) {
    EXPECT_TRUE(driver().showsText(text)) << text;
  }
  // Segment 1 is 男 and segment 0 is 女; the new applicant further down stays at 0.
  EXPECT_EQ(step1->sexSegmented()->selectedSegmentIndex(), 1) << "男";
  struct Preset {
    int tag;
    const char* label;
  };
  const Preset presets[] = {{Tags::kProvince, "山东省"},  {Tags::kCity, "青岛市"},
                            {Tags::kProvince1, "山东省"}, {Tags::kCity1, "青岛市"},
                            {Tags::kEducation, "本科"},   {Tags::kMarriage, "已婚"},
                            {Tags::kHouse, "有房无贷款"}, {Tags::kCar, "无车"}};
  for (const auto& p : presets) {
    EXPECT_EQ(labelOf(*step1, p.tag), p.label) << p.tag;
    EXPECT_TRUE(step1->comboBoxWithTag(p.tag)->enabled()) << p.tag;
  }
}

// Each choice is read by what it chooses with its current value, never by the value alone (two lists
// saying "山东省" could not be told apart).
TEST_F(UserMessageVCtrTest, AReaderHearsEachChoiceByItsCaptionWithItsValue) {
  auto step1 = openWizard();
  ASSERT_TRUE(step1);
  struct Choice {
    const char* label;
    const char* value;
  };
  const Choice choices[] = {{"性别", "男"},
                            {"户口所在地 省份", "山东省"},
                            {"户口所在地 城市", "青岛市"},
                            {"现居住地址 省份", "山东省"},
                            {"现居住地址 城市", "青岛市"},
                            {"最高学历", "本科"},
                            {"婚姻状况", "已婚"},
                            {"购房情况", "有房无贷款"},
                            {"购车情况", "无车"}};
  for (const auto& c : choices) {
    SCOPED_TRACE(c.label);
    // If no element carried the label, the loop would compare nothing and the test would pass, so
    // a match has to be recorded.
    bool found = false;
    for (const auto& e : driver().accessibilityElements()) {
      // Elements that cannot take focus are passed over, so a plain caption with the same text
      // does not count as the choice.
      if (e.label != c.label || !e.isFocusable()) continue;
      found = true;
      EXPECT_EQ(e.value, c.value);
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(UserMessageVCtrTest, EachPickListOpensInTheOrderOfTheServersIdsBelowItsComboAndTakesAPick) {
  auto step1 = openWizard();
  ASSERT_TRUE(step1);
  struct List {
    int tag;
    std::vector<std::string> names;
    double height;  // of the open list
    const char* pick;
  };
  // The order of the rows matters: the city row expects 北京市 alone because the row before it has
  // just picked that province. Heights come to 30 for each name, so 4 names give 120 and 9 give
  // 270. The nine provinces are the exception: they open at 210, the height of seven rows, so that
  // list is taller than its frame.
  const List lists[] = {
      {Tags::kProvince,
       {"北京市", "上海市", "江苏省", "浙江省", "福建省", "山东省", "湖北省", "广东省", "四川省"},
       210,
       "北京市"},
      {Tags::kCity, {"北京市"}, 30, "北京市"},
      {Tags::kEducation,
       {"小学", "初中", "高中", "中专", "大专", "本科", "硕士研究生", "博士研究生", "其他"},
       270,
       "大专"},
      {Tags::kMarriage, {"未婚", "已婚", "离异", "丧偶"}, 120, "未婚"},
      {Tags::kHouse, {"无房", "有房无贷款", "有房有贷款"}, 90, "有房有贷款"},
      {Tags::kCar, {"无车", "有车无贷款", "有车有贷款"}, 90, "有车无贷款"},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.tag);
    auto combo = step1->comboBoxWithTag(list.tag);
    EXPECT_EQ(namesOf(*combo), list.names);
    ASSERT_TRUE(driver().tap(combo->button()));
    // The list counts as open, with its final frame, only after the show animation.
    driver().advance(ui::FullWindowLayer::kShowDuration);
    ASSERT_TRUE(combo->isOpen());
    // The open list does not lie in the combo's own coordinates, so the bounds are converted
    // first. Its top edge must then meet the combo's lower edge and its width must be the combo's.
    const ui::Rect below = combo->convertRectToView(combo->bounds(), nullptr);
    EXPECT_EQ(combo->table()->frame(), ui::Rect(below.x(), below.maxY(), below.width(), list.height));
    // Shuts the list without choosing, and lets the hiding finish, before pick works on the same
    // combo.
    ASSERT_TRUE(driver().tap(combo->viewControl()));
    driver().advance(ui::FullWindowLayer::kHideDuration);
    pick(*step1, list.tag, list.pick);
    EXPECT_EQ(labelOf(*step1, list.tag), list.pick);
  }
  const AccountInfo& info = step1->accountInfo();
  // The record keeps ids, not names. 北京市 is 11 as a province and 1101 as a city; in the four short
  // lists the id is the place in the list, so 大专, the fifth education, gives 5 and 有房有贷款, the
  // third housing state, gives 3.
  EXPECT_EQ(info.registedPlacePro, 11);
  EXPECT_EQ(info.registedPlaceCity, 1101);
  EXPECT_EQ(info.higtestEdu, 5);
  EXPECT_EQ(info.maritalStatus, 1);
  EXPECT_EQ(info.housrseStatus, 3);
  EXPECT_EQ(info.carStatus, 2);
}

TEST_F(UserMessageVCtrTest, CurrentResidenceHasItsOwnFieldsAndResetsOnlyItsOwnCity) {
  auto step1 = openWizard();
  ASSERT_TRUE(step1);
  pick(*step1, Tags::kProvince1, "广东省");
  // The city that was preset belongs to 山东省, so a new province must put the prompt back and swap
  // the names on offer.
  EXPECT_EQ(labelOf(*step1, Tags::kCity1), "- 请选择 -");
  EXPECT_EQ(namesOf(*step1->comboBoxWithTag(Tags::kCity1)), (std::vector<std::string>{"广州市", "深圳市"}));
  pick(*step1, Tags::kCity1, "深圳市");
  // The registered residence keeps its province and city, in the record and on screen.
  EXPECT_EQ(labelOf(*step1, Tags::kProvince), "山东省");
  EXPECT_EQ(labelOf(*step1, Tags::kCity), "青岛市");
  const AccountInfo& info = step1->accountInfo();
  // 37 and 3702 are the preset 山东省 and 青岛市, untouched; 44 and 4403 are the new 广东省 and 深圳市.
  EXPECT_EQ(info.registedPlacePro, 37);
  EXPECT_EQ(info.registedPlaceCity, 3702);
  EXPECT_EQ(info.residencePlacePro, 44);
  EXPECT_EQ(info.residencePlaceCity, 4403);
  // The registered city list is still that of its own province.
  EXPECT_EQ(namesOf(*step1->comboBoxWithTag(Tags::kCity)).size(), 9u);
  // A pick here shows that the registered list still turns names into ids of its own province: 烟台市
  // gives 3706.
  pick(*step1, Tags::kCity, "烟台市");
  EXPECT_EQ(step1->accountInfo().registedPlaceCity, 3706);
}

TEST_F(UserMessageVCtrTest, AProvinceWithoutCitiesLeavesItsCityUnchosenAndStopsTheStep) {
  auto step1 = openWizard();
  ASSERT_TRUE(step1);
  // 上海市 comes with no cities in the test data, so the preset 青岛市 is dropped and nothing can take
  // its place. The step must then refuse to go on instead of sending the old city.
  pick(*step1, Tags::kProvince, "上海市");
  auto city = step1->comboBoxWithTag(Tags::kCity);
  EXPECT_EQ(city->labelText(), "- 请选择 -");
  EXPECT_TRUE(city->arrayData().empty());
  ASSERT_TRUE(driver().tap("下一步"));
  EXPECT_EQ(lastMessage(), "请选择所在城市");
  EXPECT_EQ(wizard()->viewControllers().size(), 1u);
}

TEST_F(UserMessageVCtrTest, NewApplicantMustPickEveryListInTheOrderOfTheChecks) {
  // Has to precede openWizard, since the record is requested for whoever is logged in at that
  // moment.
  logInAs("10088");
  auto step1 = openWizard();
  ASSERT_TRUE(step1);
  EXPECT_EQ(step1->sexSegmented()->selectedSegmentIndex(), 0) << "no gender keeps 女";
  struct Step {
    int tag;  // picked after the message
    const char* pick;
    const char* message;
  };
  // Each message is expected before its row's pick is made, so the rows must follow the order of
  // the checks. The car is asked for before the house, and the two residences share the same
  // wording, so only the position tells their messages apart.
  const Step steps[] = {
      {Tags::kProvince, "山东省", "请选择所在省份"},  {Tags::kCity, "济南市", "请选择所在城市"},
      {Tags::kProvince1, "北京市", "请选择所在省份"}, {Tags::kCity1, "北京市", "请选择所在城市"},
      {Tags::kEducation, "本科", "请选择文化程度"},   {Tags::kMarriage, "未婚", "请选择婚姻情况"},
      {Tags::kCar, "无车", "请选择购车情况"},         {Tags::kHouse, "无房", "请选择购房情况"}};
  for (const auto& s : steps) {
    ASSERT_TRUE(driver().tap("下一步"));
    EXPECT_EQ(lastMessage(), s.message) << s.tag;
    EXPECT_EQ(wizard()->viewControllers().size(), 1u);
    pick(*step1, s.tag, s.pick);
  }
  // None of the checks asks for the gender, because 女 already stands. It is changed here so that
  // sexState below must be 1 and not the default 0.
  ASSERT_TRUE(driver().tap("男"));
  ASSERT_TRUE(driver().tap("下一步"));
  driver().advance(ui::ViewController::kTransitionDuration);
  ASSERT_EQ(wizard()->viewControllers().size(), 2u);
  auto step2 = std::dynamic_pointer_cast<BorrowMoneyVCtr>(wizard()->viewControllers().back());
  ASSERT_TRUE(step2);
  const LoanHandOver& handed = step2->handOver();
  EXPECT_EQ(handed.userName, "新用户");
  EXPECT_EQ(handed.phoneName, "13900000001");
  EXPECT_EQ(handed.IDName, "110101199001010011");
  EXPECT_EQ(handed.province, "山东省");
  EXPECT_EQ(handed.city, "济南市");
  EXPECT_EQ(handed.province1, "北京市");
  EXPECT_EQ(handed.city1, "北京市");
  // Education is handed over as its name, while marriage, car and house go as ids; 1 is the first
  // entry of each list, here 未婚, 无车 and 无房.
  EXPECT_EQ(handed.educationState1, "本科");
  EXPECT_EQ(handed.marriageState, 1);
  EXPECT_EQ(handed.carState, 1);
  EXPECT_EQ(handed.houseState, 1);
  EXPECT_EQ(handed.sexState, 1);
  // Coming back shows step 1 as it was.
  wizard()->popViewControllerAnimated(false);
  driver().runUntilIdle();
  EXPECT_EQ(labelOf(*step1, Tags::kCity1), "北京市");
  EXPECT_EQ(requestsOf("1003"), 1u) << "no refresh";
}

TEST_F(UserMessageVCtrTest, CombosStayShutAndUnchosenWhenTheAnswerDoesNotCome) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* message;  // the error overlay, or empty
  };
  const Case cases[] = {
      {"refused", [this] { logInAs("10099"); }, "用户不存在"},
      {"refused without a message",
       [this] {
         server_->enqueue("1003", standin::Canned{.answer = Json{{"error", 3}}});
       },
       "服务器繁忙,请稍后再试"},
      {"no network", [this] { failNext("1003", Failure::unreachable); }, "无可用网络"},
      {"dropped", [this] { failNext("1003", Failure::dropped); }, ""},
      {"nobody logged in", [this] { logOut(); }, "请登录!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test body, so the application, the messages, the login and the forced
    // network state are put back each time; what one case leaves behind would otherwise decide the
    // next.
    ui::Application::reset();
    ui::MessageHUD::reset();
    logInAs("10086");
    net::Reachability::shared().forceState(true);
    // Runs after the reset, because a case may replace the login or the network state, and before
    // openWizard, which triggers the request.
    c.arrange();
    auto step1 = openWizard();
    ASSERT_TRUE(step1);
    // A dropped connection shows no message, so the test waits for the request to arrive and then
    // for the overlay to go before it looks at the screen.
    if (std::string(c.name) == "dropped") {
      ASSERT_TRUE(waitForRequests("1003", 1));
      EXPECT_TRUE(runUntil([&] { return !ui::ProgressHUD::HUDForView(step1->view()); }));
    }
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_FALSE(step1->comboBoxWithTag(Tags::kProvince)->enabled());
    // The tap itself must be delivered; it is the disabled combo that may not open.
    ASSERT_TRUE(driver().tap(step1->comboBoxWithTag(Tags::kProvince)->button()));
    EXPECT_FALSE(step1->comboBoxWithTag(Tags::kProvince)->isOpen());
    // With nobody logged in the province message is not checked. In the other cases 下一步 still runs
    // its checks, although no record was loaded.
    if (!ZHttpService::isNotLogin()) {
      ASSERT_TRUE(driver().tap("下一步"));
      EXPECT_EQ(lastMessage(), "请选择所在省份");
    }
    // The dropped case waits for a count of 1, which would already be met by an earlier case's
    // request if the log were kept.
    server_->clearRequests();
  }
}

TEST_F(UserMessageVCtrTest, EveryOddAnswerEndsTheLoadingOverlay) {
  struct Case {
    Json answer;
    const char* message;  // the error overlay, or empty when the step was filled
  };
  // None of the first six may pass for success, which is error 0: 5e-324 would turn into 0 if cut
  // to a whole number, and null or a missing error is not 0 either. Likewise -999.5 must not be
  // cut to -999, which asks for a new token. A msg is shown when it is text or a number, so 7
  // gives "7"; a blank, an object or no msg at all gives the general busy text.
  const Case cases[] = {
      {{{"error", -22}, {"msg", "账号已在别处登录"}}, "账号已在别处登录"},
      {{{"error", -999.5}}, "服务器繁忙,请稍后再试"},
      {{{"error", "-22abc"}, {"msg", Json::object()}}, "服务器繁忙,请稍后再试"},
      {{{"error", 5e-324}, {"msg", "  "}}, "服务器繁忙,请稍后再试"},
      {{{"error", nullptr}, {"msg", 7}}, "7"},
      {{{"msg", "维护中"}}, "维护中"},
      {{{"error", -999}, {"msg", "access_token无效"}}, ""},  // sent again with a new token
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    ui::Application::reset();
    ui::MessageHUD::reset();
    logInAs("10086");
    // The queued answer serves one request, so the repeat after -999 gets the server's ordinary
    // answer and fills the step.
    server_->enqueue("1003", standin::Canned{.answer = c.answer});
    auto step1 = openWizard();
    ASSERT_TRUE(step1);
    EXPECT_TRUE(runUntil([&] { return !ui::ProgressHUD::HUDForView(step1->view()); }));
    EXPECT_EQ(lastMessage(), c.message);
    // An empty message marks the one case that ends in a filled step, so the combo must be enabled
    // exactly then.
    EXPECT_EQ(step1->comboBoxWithTag(Tags::kProvince)->enabled(), std::string(c.message).empty());
    server_->clearRequests();
  }
}

TEST_F(UserMessageVCtrTest, BackItemClosesTheWholeWizard) {
  auto step1 = openWizard();
  ASSERT_TRUE(step1);
  ASSERT_TRUE(step1->navigationItem()->leftBarButtonItem());
  step1->navigationItem()->leftBarButtonItem()->performAction();
  driver().advance(ui::ViewController::kTransitionDuration);
  // Step 1 is the wizard's first screen, so going back dismisses what the tab bar presents instead
  // of popping.
  EXPECT_FALSE(tabBar_->presentedViewController());
}

TEST_F(UserMessageVCtrTest, StepOneWithTheProvinceListOpenLooksRight) {
  auto step1 = openWizard();
  ASSERT_TRUE(step1);
  // The list opened for the picture is the one of the current residence, not of the registered
  // one.
  ASSERT_TRUE(driver().tap(step1->comboBoxWithTag(Tags::kProvince1)->button()));
  driver().advance(ui::FullWindowLayer::kShowDuration);
  EXPECT_TRUE(matchesGolden("user_message_province_open"));
}

}  // namespace
