#pragma once

#include <string>

#include "invest/InvestFixture.h"
#include "platform/base/Clock.h"
#include "shell/ShellRouting.h"
#include "transfer/TransferScreens.h"

namespace transfer_test {

// A screen of the claim market against the stand-in's sample claims, with the transfer screens
// registered and the frame's way back to the investment tab counted. The user "10086" is logged in
// unless a test logs out.
class TransferFixture : public invest_test::InvestFixture {
 protected:
  void SetUp() override {
    invest_test::InvestFixture::SetUp();
    registerTransferScreens();
    ShellRouting::gotoInvestView = [this] { ++investViews_; };
  }

  void TearDown() override {
    ShellRouting::gotoInvestView = nullptr;
    invest_test::InvestFixture::TearDown();
  }

  // A fixed moment for pictures: 14 December 2026, 09:00 in UTC+8.
  void setClockToSampleDay() {
    clock().set(*base::parseDate("2026-12-14 09:00:00", "yyyy-MM-dd HH:mm:ss", base::TimeZone::fixed(kUtc8)));
  }

  // A "5002" answer of a claim on sale for an hour more, with `changes` made to it (a null removes the
  // key).
  Json claim(const Json& changes) {
    Json answer = {{"error", 0},
                   {"msg", "成功"},
                   {"title", "测试债权"},
                   {"apr", "12.5"},
                   {"principal", "100"},
                   {"interest", "5"},
                   {"transferPriceStr", "101"},
                   {"repaymentTimeStr", "2027-01-15"},
                   {"endTimeStr", deviceTime(3600)},
                   {"repaymentName", "等额本息"},
                   {"borrowId", 42},
                   {"status", 1}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
      if (it.value().is_null()) {
        answer.erase(it.key());
      } else {
        answer[it.key()] = it.value();
      }
    }
    return answer;
  }

  int investViews_ = 0;
};

}  // namespace transfer_test
