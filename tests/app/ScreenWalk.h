#pragma once

// A walk over every screen the three tabs lead to, as a keyboard user walks them: each tab, each control
// on it pressed, and each control of the screen that opens, logged out and logged in, or from a screen
// opened as a link opens it. What is checked on each screen met is the walk's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/RegisteredAppFixture.h"
#include "borrow/BorrowMoneyVCtr.h"
#include "borrow/ChattelMortgageVCtr.h"
#include "borrow/GuaranteeViewController.h"
#include "borrow/PropertyMortgageVCtr.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/ZHttpService.h"
#include "platform/base/Clock.h"
#include "platform/base/Json.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/View.h"
#include "shell/RootTabBarViewController.h"
#include "shell/ScreenFactory.h"
#include "user/ChangeGesturesPasswordViewController.h"
#include "user/GestureLockViewController.h"
#include "user/LoginViewController.h"

namespace screen_walk {

namespace T = ui::AccessibilityTrait;
using Key = ui::KeyboardFocus::Key;

struct WalkCase {
  const char* tab;
  bool loggedIn;
  // A screen the tab frame opens without a control of its own (the loan application), or -1.
  int shortcut = -1;
  // A screen opened as a link or a message opens it, over the tab, where a person reaches it only past a
  // form the walk does not fill (a product's page, a transfer, the account's pages), and how many levels
  // from it are walked.
  std::string screen{};
  std::function<std::shared_ptr<ui::ViewController>()> make{};
  int levels = 4;
};

inline std::ostream& operator<<(std::ostream& os, const WalkCase& c) {
  if (c.make) return os << c.screen;
  return os << c.tab << (c.loggedIn ? " logged in" : " logged out")
            << (c.shortcut >= 0 ? ", shortcut " + std::to_string(c.shortcut) : std::string());
}

// Controls the walk does not press: they leave the application or undo the walk's own state (a back
// arrow, pressed on the screen it opened, would leave nothing to come back from), or open what the clock
// chose (a banner that turns opens another advert each time, so the way to one is never taken again).
inline const std::set<std::string> kNotPressed = {"退出登录", "精选", "投资", "我", "广告"};

class ScreenWalk : public support::RegisteredAppFixture, public ::testing::WithParamInterface<WalkCase> {
 protected:
  // What each walk checks: the screen in front as the walk first meets it in a state, and again at each
  // control the keyboard reaches there (a list scrolled to that row shows other rows).
  virtual void atScreen(const std::string& path) = 0;
  virtual void atStop(const std::string& path) { (void)path; }

  // Opens the case's tab (logged in first where it asks) and walks it. The faults found are in faults_.
  void walkTheCase() {
    const auto& c = GetParam();
    if (c.loggedIn) {
      ASSERT_NO_FATAL_FAILURE(logIn());
    }
    ASSERT_TRUE(driver().activate(c.tab));
    settle();
    ASSERT_NO_FATAL_FAILURE(openShortcut());
    // The start is a state already reached: a way back to it (an alert's 取消) is no new state to walk,
    // one level down, with the start's own controls (the feedback box was missed so).
    visited_.emplace(kindOf(where()), c.levels);
    walk(c.tab, c.levels);
  }

  std::string faultList() const {
    std::string all;
    for (const auto& fault : faults_) all += "\n  " + fault;
    return all;
  }

  // What a person can tell apart by ear: which screen is in front, which alert or sheet, which windows.
  struct Where {
    std::shared_ptr<ui::ViewController> top;
    std::size_t alerts = 0;
    std::size_t windows = 0;
    std::shared_ptr<ui::View> modal;
    bool operator==(const Where&) const = default;
  };

  Where where() {
    driver().waitForTransitions();
    return {driver().topController(), driver().alerts().size(), driver().windows().size(),
            ui::accessibilityModalView(ui::accessibilityWindows())};
  }

  // The name of what is in front, by kind: a screen is checked once whatever opened it.
  static std::string kindOf(const Where& w) {
    std::string kind = w.top ? typeid(*w.top).name() : "none";
    if (w.modal) kind += std::string("+") + typeid(*w.modal).name();
    return kind;
  }

  void logIn() {
    ASSERT_TRUE(driver().activate("我"));
    driver().advance(1);
    ASSERT_TRUE(driver().topControllerAs<LoginViewController>());
    ASSERT_TRUE(driver().type("手机号", "13800000000"));
    ASSERT_TRUE(driver().type("密码", "qinglan123"));
    ASSERT_TRUE(driver().activate(LoginViewController::kLoginTitle));
    ASSERT_TRUE(runUntil([&] { return ZHttpService::instance().isLogin(); }));
    // The walk lets the clock run at every screen it meets, more than the session's hour over a whole tab:
    // the session outlives it, so a way taken again is not cut by a login asked for midway.
    AppDefaultUtil::sharedInstance().loginTimeoutTime(base::Clock::current().now() + 100 * 24 * 3600);
    driver().advance(2);
  }

  void settle() {
    driver().advance(1);
    driver().runUntilIdle();
    driver().advance(1);
  }

  // Checks the screen in front, then presses each control on it and checks what each opens, `depth`
  // screens deep. Goes back after each with Escape, as a keyboard user does; where Escape leads elsewhere
  // (a back arrow that closes a whole flow), the way there is taken again from the tab.
  void walk(const std::string& path, int depth) {
    learnWhatMoves();
    atScreen(path);
    const auto controls = controlsByTab(path);
    if (depth == 0) return;
    Where here = where();
    const std::string hereKind = kindOf(here);
    const std::string hereShows = shows();
    for (std::size_t i = 0; i < controls.size() && i < kMostControls; ++i) {
      const std::string& label = controls[i];
      if (!press(label)) continue;  // gone with a change in place before it
      const Where now = where();
      // A change in place (a segment chosen) shows other controls: a state of its own to walk.
      const bool inPlace = now == here;
      const std::string state = inPlace ? shows() : kindOf(now);
      if (inPlace && state == hereShows) continue;
      const std::string next = path + " > " + label;
      trail_.push_back(label);
      // A state met again nearer the tab is walked again with the levels it has left there: met first
      // deep down, its own controls would otherwise be left unwalked (the bid behind a product's page).
      auto [it, fresh] = visited_.try_emplace(state, depth - 1);
      if (fresh || it->second < depth - 1) {
        it->second = depth - 1;
        walk(next, depth - 1);
      }
      trail_.pop_back();
      if (!inPlace && goBackTo(here)) continue;
      takeTheWayAgain();
      here = where();
      if (kindOf(here) != hereKind) {
        ADD_FAILURE() << "the way to " << path << " could not be taken again after " << next << ": "
                      << kindOf(here) << " instead of " << hereKind;
        break;
      }
    }
  }

  // What tells one state of a screen from another: its kind and the names of the controls it shows,
  // but for names that change by themselves.
  std::string shows() {
    std::string out = kindOf(where());
    for (const auto& name : namesOnScreen())
      if (!moving_.count(name)) out += "|" + name;
    return out;
  }

  std::vector<std::string> namesOnScreen() {
    std::vector<std::string> out;
    for (const auto& e : driver().accessibilityElements())
      if (e.isFocusable()) out.push_back(e.label);
    return out;
  }

  // Names that change as the clock runs (a banner that turns, a strip of totals, a countdown): no state of
  // their own, and no control to find again by its name.
  void learnWhatMoves() {
    std::set<std::string> before;
    for (int k = 0; k < 3; ++k) {
      const auto names = namesOnScreen();
      const std::set<std::string> now(names.begin(), names.end());
      if (k > 0) {
        std::set<std::string> changed;
        std::set_symmetric_difference(before.begin(), before.end(), now.begin(), now.end(),
                                      std::inserter(changed, changed.end()));
        moving_.insert(changed.begin(), changed.end());
      }
      before = now;
      driver().advance(4);
      driver().runUntilIdle();
    }
  }

  // Calls `at` on each control of the screen in front as a keyboard user meets them, until it says
  // found: Tab round the screen, and at each stop the arrows up to the top of its list and down to its
  // end, since Tab leaves a list at its last row on screen and comes round to the first row on screen
  // (rows scrolled past are met by the arrows only). Round once Tab went round every stop met and met
  // nothing new.
  void tour(const std::function<bool(const ui::AccessibilityElement&)>& at) {
    // A row's view serves another row once the list scrolled: the pair tells them apart.
    using Place = std::pair<const ui::View*, std::string>;
    std::set<Place> met;
    std::set<Place> stops;
    std::size_t tabsSinceNews = 0;
    bool found = false;
    // Whether the key moved the focus; `at` is told of each control met the first time.
    const auto move = [&](Key key) {
      if (key != Key::tab) {
        // An adjustable control takes the arrows as its value, a field as its caret.
        const auto from = driver().focusedElement();
        if (!from || from->has(T::adjustable) || from->has(T::textEntry)) return false;
      }
      if (!driver().pressKey(key)) return false;
      const auto focused = driver().focusedElement();
      if (!focused) return false;
      const Place place{focused->view.get(), focused->label};
      if (key == Key::tab) {
        stops.insert(place);
        ++tabsSinceNews;
      }
      if (met.insert(place).second) {
        if (!moving_.count(place.second)) tabsSinceNews = 0;
        found = at(*focused);
      }
      return !found;
    };
    // The arrows up only from the first stop, to the top of a list scrolled before: from any other they
    // would take the focus back to where Tab has been.
    for (int k = 0; k < 400 && move(Key::tab) && tabsSinceNews <= stops.size(); ++k) {
      for (Key arrow : {Key::up, Key::down})
        for (int step = 0; step < 100 && (k == 0 || arrow == Key::down) && move(arrow); ++step) {
        }
      if (found) return;
    }
  }

  // The controls of the screen in front as the keyboard reaches them, checking what shows at each step.
  std::vector<std::string> controlsByTab(const std::string& path) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    tour([&](const ui::AccessibilityElement& e) {
      atStop(path);
      if (!e.has(T::textEntry) && !e.has(T::backButton) && !kNotPressed.count(e.label) && e.label != "返回" &&
          !moving_.count(e.label) && seen.insert(e.label).second)
        out.push_back(e.label);
      return false;
    });
    // The editing a Tab into a field began ends, so the screen is as it was.
    if (ui::Responder::currentFirstResponder()) driver().pressKey(Key::escape);
    return out;
  }

  // Reaches the control named `label` by the keyboard (`byHead`: whose name begins as it begins, where a
  // countdown in a row moved on meanwhile) and acts on it as the reader does. False where it is not reached.
  bool press(const std::string& label, bool byHead = false) {
    const std::string head = byHead ? label.substr(0, label.find(", ")) : label;
    const auto matches = [&](const ui::AccessibilityElement& e) {
      return byHead ? e.label.rfind(head, 0) == 0 : e.label == label;
    };
    std::optional<ui::AccessibilityElement> found = driver().focusedElement();
    if (!found || !matches(*found)) {
      found.reset();
      tour([&](const ui::AccessibilityElement& e) {
        if (matches(e)) found = e;
        return found.has_value();
      });
    }
    if (!found) return false;
    if (ui::Responder::currentFirstResponder()) driver().pressKey(Key::escape);
    const auto focused = driver().focusedElement();
    const bool acted = focused && matches(*focused) && ui::accessibilityActivate(*focused);
    settle();
    return acted;
  }

  bool goBackTo(const Where& here) {
    for (int i = 0; i < 8; ++i) {
      if (where() == here) return true;
      driver().pressKey(Key::escape);
      settle();
    }
    return where() == here;
  }

  // Back to the tab with nothing over it, then the controls of the trail pressed again.
  void takeTheWayAgain() {
    for (int i = 0; i < 4 && (!driver().alerts().empty() || where().modal); ++i) {
      driver().pressKey(Key::escape);
      settle();
    }
    // A sheet whose last choice is 取消 without being its cancel button does not answer Escape.
    if (where().modal) {
      if (auto cancel = driver().accessibilityElement("取消")) ui::accessibilityActivate(*cancel);
      settle();
    }
    auto window = ui::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (root && root->presentedViewController()) root->dismissViewController(false);
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(root)) {
      for (const auto& tab : tabs->viewControllers())
        if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tab))
          stack->popToRootViewControllerAnimated(false);
    }
    settle();
    // A tab chosen again where it is already chosen may do nothing (the account tab asks for a login
    // only as it is chosen).
    for (const char* tab : {GetParam().tab == std::string("精选") ? "投资" : "精选", GetParam().tab}) {
      if (auto element = driver().accessibilityElement(tab)) ui::accessibilityActivate(*element);
      settle();
    }
    openShortcut();
    for (const auto& label : trail_)
      if (!press(label, true)) return;
  }

  void openShortcut() {
    const auto& c = GetParam();
    auto window = ui::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (c.make) {
      ASSERT_TRUE(root);
      auto screen = c.make();
      ASSERT_TRUE(screen) << c.screen;
      root->presentViewController(ui::NavigationController::initWithRootViewController(screen), false);
      settle();
      return;
    }
    if (c.shortcut < 0) return;
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root))
      root = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front();
    auto frame = std::dynamic_pointer_cast<RootTabBarViewController>(root);
    ASSERT_TRUE(frame) << "the tab frame is not in front";
    frame->itemButtonTappedAtIndex(static_cast<unsigned>(GetParam().shortcut));
    settle();
  }

  static constexpr std::size_t kMostControls = 60;
  // More Tabs than any screen has stops.
  static constexpr int kMostStops = 300;
  // Each state met, with the most levels it was walked with.
  std::map<std::string, int> visited_;
  std::vector<std::string> trail_;
  std::set<std::string> moving_;
  std::set<std::string> faults_;
};

// The tabs, logged out and in, and the loan application the tab frame's middle button opens.
inline std::vector<WalkCase> tabCases() {
  return {WalkCase{"精选", false}, WalkCase{"投资", false}, WalkCase{"我", false},    WalkCase{"精选", true},
          WalkCase{"投资", true},  WalkCase{"我", true},    WalkCase{"精选", true, 2}};
}

inline std::string tabCaseName(const ::testing::TestParamInfo<WalkCase>& info) {
  if (info.param.shortcut >= 0) return "LoanApplication" + std::to_string(info.index);
  return std::string(info.index < 3 ? "LoggedOut" : "LoggedIn") + std::to_string(info.index % 3);
}

using Screen = ScreenFactory::Screen;

inline WalkCase opened(Screen screen, Json arguments = Json::object()) {
  return WalkCase{"精选",
                  true,
                  -1,
                  ScreenFactory::nameOf(screen),
                  [screen, arguments] { return ScreenFactory::make(screen, arguments); },
                  2};
}

template <typename Screen>
WalkCase opened(const char* name) {
  return WalkCase{"精选", true, -1, name, [] { return Screen::create(); }, 2};
}

// The screens a person reaches only past a form the walk does not fill, opened as a link opens them.
inline std::vector<WalkCase> openedCases() {
  return {opened(Screen::financialDetail, Json{{"id", 1021}}),
          opened(Screen::pushedFinancialDetail, Json{{"id", 1021}}),
          opened(Screen::transferDetail, Json{{"id", 501}}),
          opened(Screen::olderTransferDetail, Json{{"id", 501}}),
          opened(Screen::loanInformation, Json{{"id", 1021}}),
          opened(Screen::recordsByKind, Json{{"OPT", "2002"}, {"index", 0}}),
          opened(Screen::repaymentRecords),
          opened(Screen::withdrawal),
          opened(Screen::availableBalance, Json{{"moneyCount", "100"}}),
          opened(Screen::incomeRecords),
          opened(Screen::messageBox),
          opened(Screen::welfare),
          opened(Screen::vipMembership),
          opened(Screen::creditGrade),
          opened(Screen::taskList),
          opened(Screen::referral),
          opened(Screen::transferMarket),
          opened(Screen::registration),
          opened(Screen::claimTransferForm, Json{{"id", 1021}}),
          opened(Screen::auditItems, Json{{"titleName", "身份认证"}, {"OPT", "1"}}),
          opened<BorrowMoneyVCtr>("BorrowMoneyVCtr"),
          opened<GuaranteeViewController>("GuaranteeViewController"),
          opened<ChattelMortgageVCtr>("ChattelMortgageVCtr"),
          opened<PropertyMortgageVCtr>("PropertyMortgageVCtr"),
          opened<GestureLockViewController>("GestureLockViewController"),
          opened<ChangeGesturesPasswordViewController>("ChangeGesturesPasswordViewController")};
}

inline std::string openedCaseName(const ::testing::TestParamInfo<WalkCase>& info) {
  return info.param.screen;
}

}  // namespace screen_walk
