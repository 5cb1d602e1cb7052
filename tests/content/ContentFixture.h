#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/RefreshFooter.h"
#include "platform/ui/views/RefreshHeader.h"
#include "platform/ui/views/ScrollView.h"
#include "shell/AdViewController.h"
#include "user/UserScreenFixture.h"

namespace support {

// The news and help screens presented as the account menu opens them, against the loopback server, with
// ways to pull a list as a finger would and to find the page a tap opened.
class ContentFixture : public UserScreenFixture {
 protected:
  // The page screen on top of what the presented stack presents, if a tap opened one.
  std::shared_ptr<AdViewController> openedPage() const {
    auto stack = presentedStack();
    if (!stack) return nullptr;
    auto over = std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController());
    return over ? std::dynamic_pointer_cast<AdViewController>(over->viewControllers().front()) : nullptr;
  }
  // The screen presented over the presented stack, in its own navigation controller.
  template <class T>
  std::shared_ptr<T> presentedOver() const {
    auto stack = presentedStack();
    if (!stack) return nullptr;
    auto over = std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController());
    return over ? std::dynamic_pointer_cast<T>(over->viewControllers().front()) : nullptr;
  }

  // The values of one parameter of the requests of a code, in order.
  std::vector<std::string> asked(const std::string& opt, const std::string& key) const {
    std::vector<std::string> values;
    for (const auto& r : server_->requestsWithOpt(opt)) {
      auto it = r.params.find(key);
      values.push_back(it == r.params.end() ? "<none>" : it->second);
    }
    return values;
  }

  void pullDown(const std::shared_ptr<ui::ScrollView>& list) {
    pull(ui::RefreshHeader::headerOf(list), list, testing::Driver::Direction::down);
  }
  void pullUp(const std::shared_ptr<ui::ScrollView>& list) {
    pull(ui::RefreshFooter::footerOf(list), list, testing::Driver::Direction::up);
  }

  // 14 December 2026, 09:00 in UTC+8, for pictures.
  void setClockToSampleDay() {
    clock().set(*base::parseDate("2026-12-14 09:00:00", "yyyy-MM-dd HH:mm:ss", base::TimeZone::fixed(kUtc8)));
  }
  static std::string golden(const std::string& name) {
    return std::string(QINGLAN_GOLDEN_DIR) + "/" + name + ".png";
  }
  // Snapshots the screen and compares it with its reference picture.
  void expectPicture(const std::string& name) {
    driver().runUntilIdle();
    const std::string shot = driver().snapshot(name + ".png");
    ASSERT_FALSE(shot.empty());
    EXPECT_TRUE(testing::ImageCompare::matches(shot, golden(name)));
  }

 private:
  void pull(const std::shared_ptr<ui::RefreshView>& strip, const std::shared_ptr<ui::ScrollView>& list,
            testing::Driver::Direction direction) {
    ASSERT_TRUE(strip);
    const int before = strip->refreshCount();
    for (int i = 0; i < 20 && strip->refreshCount() == before; ++i) driver().swipe(list, direction, 300);
    ASSERT_EQ(strip->refreshCount(), before + 1);
  }
};

}  // namespace support
