#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/Json.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/RefreshFooter.h"
#include "platform/ui/views/RefreshHeader.h"
#include "platform/ui/views/ScrollView.h"
#include "shell/ScreenFactory.h"
#include "support/ShellFixture.h"

namespace support {

// Screen tests of the home page and the market: the loopback server with its sample answers, the
// detail screens replaced by stand-ins that remember what they were opened with, and ways to pull a
// list as a finger would.
class MarketFixture : public ShellFixture {
 protected:
  // Detail screens opened, with their arguments, in order.
  struct Opened {
    ScreenFactory::Screen screen;
    Json arguments;
  };

  void SetUp() override {
    ShellFixture::SetUp();
    for (auto screen : {ScreenFactory::Screen::financialDetail, ScreenFactory::Screen::transferDetail}) {
      ScreenFactory::setArgumentMaker(screen, [this, screen](const Json& arguments) {
        opened_.push_back({screen, arguments});
        auto detail = ui::ViewController::create();
        detail->setTitle("详情");
        return detail;
      });
    }
  }

  // The server's own sample answer for a code, as the README's tour shows it.
  static Json sampleAnswer(const std::string& opt) {
    std::ifstream file(base::Bundle::defaultResourceDirectory() / "standin" / (opt + ".json"));
    return Json::parse(file);
  }

  std::shared_ptr<ui::NavigationController> showInNavigation(
      const std::shared_ptr<ui::ViewController>& root) {
    auto navigation = ui::NavigationController::initWithRootViewController(root);
    window_ = showInWindow(navigation);
    return navigation;
  }

  // Runs until the server has seen `count` requests of the code.
  bool waitForRequests(const std::string& opt, std::size_t count) {
    return runUntil([&] { return server_->requestsWithOpt(opt).size() >= count; });
  }

  // The page numbers the server was asked for with the code, in order.
  std::vector<std::string> pagesAsked(const std::string& opt) const {
    std::vector<std::string> pages;
    for (const auto& r : server_->requestsWithOpt(opt)) {
      auto it = r.params.find("currPage");
      pages.push_back(it == r.params.end() ? "" : it->second);
    }
    return pages;
  }

  // Swipes the list as a finger would until its header (or footer) starts refreshing once.
  void pullDown(const std::shared_ptr<ui::ScrollView>& list) {
    pull(ui::RefreshHeader::headerOf(list), list, testing::Driver::Direction::down);
  }
  void pullUp(const std::shared_ptr<ui::ScrollView>& list) {
    pull(ui::RefreshFooter::footerOf(list), list, testing::Driver::Direction::up);
  }
  void pull(const std::shared_ptr<ui::RefreshView>& strip, const std::shared_ptr<ui::ScrollView>& list,
            testing::Driver::Direction direction) {
    ASSERT_TRUE(strip);
    const int before = strip->refreshCount();
    for (int i = 0; i < 20 && strip->refreshCount() == before; ++i) driver().swipe(list, direction, 300);
    ASSERT_EQ(strip->refreshCount(), before + 1);
  }

  // A fixed moment for pictures and countdowns: 14 December 2026, 09:00 in UTC+8.
  void setClockToSampleDay() {
    clock().set(*base::parseDate("2026-12-14 09:00:00", "yyyy-MM-dd HH:mm:ss", base::TimeZone::fixed(kUtc8)));
  }

  static std::string golden(const std::string& name) {
    return std::string(QINGLAN_GOLDEN_DIR) + "/" + name + ".png";
  }

  std::vector<Opened> opened_;
  std::shared_ptr<ui::Window> window_;
};

}  // namespace support
