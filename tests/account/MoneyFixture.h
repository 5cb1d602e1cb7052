#pragma once

#include <functional>
#include <memory>
#include <string>

#include "account/IncomeAndPayCell.h"
#include "account/MoneyScreens.h"
#include "core/api/FieldEncryption.h"
#include "core/session/AppDefaultUtil.h"
#include "invest/RecordsFixture.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/TextField.h"
#include "shell/PushWebViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ShellRouting.h"

namespace account_test {

// The money screens with their makers registered, opened from a stand-in of the "我" tab as the tab
// opens them: each the root of a new navigation controller, presented. The user "10086" is logged in
// and the last user-record refresh left the balance "12580.50".
class MoneyFixture : public invest_test::RecordsFixture {
 protected:
  static constexpr const char* kBalance = "12580.50";

  void SetUp() override {
    invest_test::RecordsFixture::SetUp();
    registerMoneyScreens();
    AppDefaultUtil::sharedInstance().setDefaultUserAccound(std::string(kBalance));
    tab_ = ui::ViewController::create();
    tab_->setTitle("我");
    showInNavigation(tab_);
    ShellRouting::installTabFrame = [this](int tab) { framesInstalled_.push_back(tab); };
  }

  void TearDown() override {
    ShellRouting::installTabFrame = nullptr;
    invest_test::RecordsFixture::TearDown();
  }

  // The screen presented from the tab in a navigation controller of its own, its view loaded.
  template <class T>
  std::shared_ptr<T> present(std::shared_ptr<ui::ViewController> screen) {
    auto typed = std::dynamic_pointer_cast<T>(screen);
    EXPECT_TRUE(typed);
    presented_ = ui::NavigationController::initWithRootViewController(std::move(screen));
    tab_->presentViewController(presented_, true);
    driver().advance(1);
    return typed;
  }

  template <class T>
  std::shared_ptr<T> presentScreen(ScreenFactory::Screen screen) {
    return present<T>(ScreenFactory::make(screen));
  }

  // A screen with a web view of its own, presented and its first page loaded.
  template <class T>
  std::shared_ptr<T> presentLoaded(std::shared_ptr<ui::ViewController> screen) {
    auto page = present<T>(std::move(screen));
    if (page) {
      EXPECT_TRUE(runUntil([&] { return !page->webView()->isLoading() && page->webView()->request(); }));
    }
    return page;
  }

  // The page on top of the presented stack, if it is a pushed web page.
  std::shared_ptr<PushWebViewController> topPage() const {
    return presented_ ? std::dynamic_pointer_cast<PushWebViewController>(presented_->topViewController())
                      : nullptr;
  }

  // The left item of the presented stack's bar, as a finger would.
  void tapBarBack() {
    const auto& views = presented_->navigationBar()->leftItemViews();
    ASSERT_FALSE(views.empty());
    driver().tap(views.front());
  }

  // Confirms `typed` in the form's field named by `placeholder` with `button`: the page that opens, loaded.
  std::shared_ptr<PushWebViewController> confirmAndLoad(const std::string& placeholder,
                                                        const std::string& button, const std::string& typed) {
    driver().type(placeholder, typed);
    driver().tap(button);
    auto page = topPage();
    EXPECT_TRUE(page);
    if (page) {
      EXPECT_TRUE(runUntil([&] { return !page->webView()->isLoading() && page->webView()->request(); }));
    }
    return page;
  }

  // Puts `typed` into an emptied `field`, by the keys or (`pasted`) as a paste that skips them.
  void enterAmount(const std::shared_ptr<ui::TextField>& field, const char* typed, bool pasted) {
    field->setText("");
    if (pasted) {
      driver().tap(field);
      field->replaceCharactersInRange(ui::Range{0, 0}, typed);
    } else if (*typed) {
      driver().type(field, typed);
    }
  }

  // A result signal from another host, on the page `openPage` brings up, is an ordinary page: no result,
  // no message, the page stays.
  void expectForgedSignalIsAnOrdinaryPage(
      const std::function<std::shared_ptr<PushWebViewController>()>& openPage) {
    standin::Server other;
    ASSERT_TRUE(other.start());
    auto page = openPage();
    ASSERT_TRUE(page);
    page->webView()->navigateTo(other.baseAddress() + "/BaseController/phoneErrorInfo?code=000&msg=ok");
    ASSERT_TRUE(runUntil([&] { return page->title() == "结果"; }));
    driver().advance(1);
    EXPECT_FALSE(page->result().has_value());
    EXPECT_TRUE(ui::MessageHUD::history().empty());
    EXPECT_EQ(topPage(), page);
    other.stop();
  }

  // True once nothing is presented over the tab any more.
  bool backOnTheTab() const { return !tab_->presentedViewController(); }

  // Query keys of the last request the stand-in saw for `path`, in the order sent.
  std::vector<std::string> queryKeysOf(const std::string& path) const {
    std::vector<std::string> keys;
    std::string raw;
    for (const auto& request : server_->requests())
      if (request.path == path) raw = request.rawQuery;
    std::size_t start = 0;
    while (start < raw.size()) {
      std::size_t end = raw.find('&', start);
      if (end == std::string::npos) end = raw.size();
      const std::string item = raw.substr(start, end - start);
      keys.push_back(item.substr(0, item.find('=')));
      start = end + 1;
    }
    return keys;
  }

  // The fund record in `row` of a list: summary, day, amount.
  static std::vector<std::string> recordRow(const std::shared_ptr<ui::TableView>& table, int row) {
    auto cell =
        std::dynamic_pointer_cast<IncomeAndPayCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, row}));
    if (!cell) return {};
    return {cell->nameTitle()->text(), cell->useTime()->text(), cell->account()->text()};
  }

  static std::string cipher(const std::string& text) { return encryptField(text).value_or("?"); }

  std::shared_ptr<ui::ViewController> tab_;
  std::shared_ptr<ui::NavigationController> presented_;
  // The tabs of the frames the screens installed, in order.
  std::vector<int> framesInstalled_;
};

}  // namespace account_test
