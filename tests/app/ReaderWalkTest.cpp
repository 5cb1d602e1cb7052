// Every screen a reader reaches from the three tabs, walked as a person with a screen reader walks them:
// each tab, each control on it pressed, and each control of the screen that opens, logged out and logged
// in. On every screen met, every control has a name that is a word (not an icon's glyph), every amount
// is said with its unit after a label (never a bare number before what it is), and every choice says its
// value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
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
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/RootTabBarViewController.h"
#include "shell/ScreenFactory.h"
#include "user/ChangeGesturesPasswordViewController.h"
#include "user/GestureLockViewController.h"
#include "user/LoginViewController.h"

namespace {

namespace T = ui::AccessibilityTrait;
using Key = ui::KeyboardFocus::Key;

// Whether the text has a character a name is made of: a letter, a digit or a CJK character. Glyphs
// drawn as icons (✕, ›, ×, ←) are none of these.
bool hasWordCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (std::isalnum(c)) return true;
      ++i;
      continue;
    }
    // Decode one UTF-8 sequence; CJK ideographs and full-width forms are word characters.
    std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    unsigned code = c & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if ((code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3400 && code <= 0x4DBF) ||
        (code >= 0xFF10 && code <= 0xFF5A))
      return true;
    i += length;
  }
  return false;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The units an amount is said with, right after it or in the label before it ("待收本息（元） 5,286.40").
constexpr std::string_view kUnitsAfter[] = {"元", "%", "万", "％"};
constexpr std::string_view kUnitsInLabel[] = {"(元)",   "（元）",   "(%)",  "（%）",
                                              "(万元)", "（万元）", "(万)", "（万）"};

// The amounts of `text` said with no unit: a number with two decimals ("5,286.40", "12.00") must have
// its unit right after it, or a label naming its unit in the text before it, since the last amount.
std::vector<std::string> amountsWithoutUnit(const std::string& text) {
  std::vector<std::string> out;
  std::size_t labelFrom = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (!isDigit(text[i]) || (i > 0 && (isDigit(text[i - 1]) || text[i - 1] == '.'))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    int dots = 0;
    while (end < text.size() && (isDigit(text[end]) || text[end] == ',' || text[end] == '.')) {
      dots += text[end] == '.';
      ++end;
    }
    while (end > i && (text[end - 1] == ',' || text[end - 1] == '.')) {
      dots -= text[end - 1] == '.';
      --end;
    }
    const std::string token = text.substr(i, end - i);
    const auto dot = token.find('.');
    const bool amount = dots == 1 && token.size() - dot == 3;
    if (amount) {
      // A currency sign before it is its unit.
      bool said = false;
      for (std::string_view sign : {"￥", "¥"})
        said = said || (i >= sign.size() && text.compare(i - sign.size(), sign.size(), sign) == 0);
      std::size_t after = end;
      while (after < text.size() && text[after] == ' ') ++after;
      for (auto unit : kUnitsAfter) said = said || text.compare(after, unit.size(), unit) == 0;
      const std::string before = text.substr(labelFrom, i - labelFrom);
      for (auto unit : kUnitsInLabel) said = said || before.find(unit) != std::string::npos;
      if (!said) out.push_back(token);
      labelFrom = end;
    }
    i = end;
  }
  return out;
}

TEST(ReaderWalkRules, AmountsWithoutTheirUnitOrLabelAreFound) {
  struct Case {
    const char* text;
    std::vector<std::string> bare;
  };
  const Case cases[] = {
      {"可用余额 12580.50元", {}},
      {"可用余额（元）\n12580.50", {}},
      {"年化收益率 12.00%", {}},
      {"12.00, %", {"12.00"}},
      {"86,500.00", {"86,500.00"}},
      {"5,286.40, 12.00%, 待收本息(元), 年化收益率, 转让价(元), 5,120.00", {"5,286.40"}},
      {"待收本息 5,286.40元, 转让价 5,120.00元", {}},
      {"借款金额 10 万元", {}},
      {"2026.12.16 还款", {}},
      {"客服 400-800-1234", {}},
      {"版本 1.2.3", {}},
      {"总额(元) 1,000.00, 利息 20.00", {"20.00"}},
      {"青岚稳健 QL-1015, 本息, ￥10250.75, 正常", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(amountsWithoutUnit(c.text), c.bare) << c.text;
  EXPECT_FALSE(hasWordCharacter("✕"));
  EXPECT_FALSE(hasWordCharacter(" › "));
  EXPECT_TRUE(hasWordCharacter("关闭"));
  EXPECT_TRUE(hasWordCharacter("OK"));
}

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

std::ostream& operator<<(std::ostream& os, const WalkCase& c) {
  if (c.make) return os << c.screen;
  return os << c.tab << (c.loggedIn ? " logged in" : " logged out")
            << (c.shortcut >= 0 ? ", shortcut " + std::to_string(c.shortcut) : std::string());
}

// Controls the walk does not press: they leave the application or undo the walk's own state (a back
// arrow, pressed on the screen it opened, would leave nothing to come back from), or open what the clock
// chose (a banner that turns opens another advert each time, so the way to one is never taken again).
const std::set<std::string> kNotPressed = {"退出登录", "精选", "投资", "我", "广告"};

class ReaderWalkTest : public support::RegisteredAppFixture, public ::testing::WithParamInterface<WalkCase> {
 protected:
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

  // What the reader meets on the screen in front that a person could not use or understand.
  void check(const std::string& path) {
    for (const auto& e : driver().accessibilityElements()) {
      // Not where it is: a row met at two places as a list scrolls is one fault.
      std::ostringstream what;
      what << path << ": " << ui::accessibilityTraitNames(e.traits) << " \"" << e.label << "\""
           << (e.value ? " value \"" + *e.value + "\"" : std::string());
      if (e.isFocusable() && !hasWordCharacter(e.label))
        faults_.insert("no name: " + what.str() +
                       (getenv("WALK_DUMP")
                            ? std::string(" ") + typeid(*e.view).name() + " at " +
                                  std::to_string(e.frame.x()) + "," + std::to_string(e.frame.y()) + " " +
                                  std::to_string(e.frame.width()) + "x" + std::to_string(e.frame.height())
                            : std::string()));
      const std::string said = e.label + " " + e.value.value_or("");
      for (const auto& bare : amountsWithoutUnit(said))
        faults_.insert("amount " + bare + " without its unit: " + what.str());
      if ((e.has(T::adjustable) || e.has(T::toggleButton)) && e.value.value_or("").empty())
        faults_.insert("choice without its value: " + what.str());
    }
  }

  // Checks the screen in front, then presses each control on it and checks what each opens, `depth`
  // screens deep. Goes back after each with Escape, as a keyboard user does; where Escape leads elsewhere
  // (a back arrow that closes a whole flow), the way there is taken again from the tab.
  void walk(const std::string& path, int depth) {
    learnWhatMoves();
    checkNoTrap(path);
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

  // From the first control of what holds the keys, Tab comes round back to it, and so does Shift+Tab, with
  // the ring shown at every stop: no control, list or pop-up keeps the keyboard.
  void checkNoTrap(const std::string& path) {
    auto& keyboard = ui::KeyboardFocus::shared();
    // An editing under way is the screen's state: the round is left for the walk's own Tabs there.
    if (ui::Responder::currentFirstResponder()) return;
    const auto endEditing = [&] {
      if (ui::Responder::currentFirstResponder()) driver().pressKey(Key::escape);
    };
    // The walk goes on from where its focus was: the round leaves the keyboard as it found it.
    const auto before = keyboard.focusedView();
    if (before) keyboard.letGo(*before);
    if (!driver().pressKey(Key::tab)) return;  // nothing to reach by keys
    const auto first = driver().focusedElement();
    if (!first) {
      faults_.insert("Tab reached no control: " + path);
      return;
    }
    for (Key key : {Key::tab, Key::backtab}) {
      const char* name = key == Key::tab ? "Tab" : "Shift+Tab";
      bool back = false;
      for (int k = 0; k < kMostStops && !back; ++k) {
        if (!driver().pressKey(key)) {
          faults_.insert(std::string(name) + " did nothing on " + path);
          break;
        }
        const auto at = driver().focusedElement();
        if (!keyboard.ringFrame())
          faults_.insert(std::string(name) + " left no ring at \"" + (at ? at->label : "") + "\": " + path);
        back = at && at->view == first->view;
      }
      if (!back) faults_.insert(std::string(name) + " never came back to \"" + first->label + "\": " + path);
    }
    endEditing();
    if (auto now = keyboard.focusedView()) keyboard.letGo(*now);
    if (before && !keyboard.focus(before, ui::accessibilityWindows())) keyboard.letGo(*before);
    endEditing();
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
    check(path);
    std::vector<std::string> out;
    std::set<std::string> seen;
    tour([&](const ui::AccessibilityElement& e) {
      check(path);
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

TEST_P(ReaderWalkTest, EveryControlIsNamedEveryAmountHasItsUnitAndEveryChoiceItsValue) {
  const auto& c = GetParam();
  if (c.loggedIn) {
    ASSERT_NO_FATAL_FAILURE(logIn());
  }
  ASSERT_TRUE(driver().activate(c.tab));
  settle();
  ASSERT_NO_FATAL_FAILURE(openShortcut());
  // The start is a state already reached: a way back to it (an alert's 取消) is no new state to walk, one
  // level down, with the start's own controls (the feedback box was missed so).
  visited_.emplace(kindOf(where()), c.levels);
  walk(c.tab, c.levels);
  std::string all;
  for (const auto& fault : faults_) all += "\n  " + fault;
  EXPECT_TRUE(faults_.empty()) << faults_.size() << " faults over " << visited_.size() << " screens:" << all;
  // A screen opened by itself may have nothing that opens more.
  if (!c.make) {
    EXPECT_GE(visited_.size(), 2u) << "the walk reached screens beyond the tab";
  }
  std::cout << "[ walked   ] " << visited_.size() << " screens from " << c << "\n";
}

INSTANTIATE_TEST_SUITE_P(Tabs, ReaderWalkTest,
                         ::testing::Values(WalkCase{"精选", false}, WalkCase{"投资", false},
                                           WalkCase{"我", false}, WalkCase{"精选", true},
                                           WalkCase{"投资", true}, WalkCase{"我", true},
                                           WalkCase{"精选", true, 2}),
                         [](const auto& info) {
                           if (info.param.shortcut >= 0)
                             return "LoanApplication" + std::to_string(info.index);
                           return std::string(info.index < 3 ? "LoggedOut" : "LoggedIn") +
                                  std::to_string(info.index % 3);
                         });

using Screen = ScreenFactory::Screen;

WalkCase opened(Screen screen, Json arguments = Json::object()) {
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

INSTANTIATE_TEST_SUITE_P(
    Opened, ReaderWalkTest,
    ::testing::Values(opened(Screen::financialDetail, Json{{"id", 1021}}),
                      opened(Screen::pushedFinancialDetail, Json{{"id", 1021}}),
                      opened(Screen::transferDetail, Json{{"id", 501}}),
                      opened(Screen::olderTransferDetail, Json{{"id", 501}}),
                      opened(Screen::loanInformation, Json{{"id", 1021}}),
                      opened(Screen::recordsByKind, Json{{"OPT", "2002"}, {"index", 0}}),
                      opened(Screen::repaymentRecords), opened(Screen::withdrawal),
                      opened(Screen::availableBalance, Json{{"moneyCount", "100"}}),
                      opened(Screen::incomeRecords), opened(Screen::messageBox), opened(Screen::welfare),
                      opened(Screen::vipMembership), opened(Screen::creditGrade), opened(Screen::taskList),
                      opened(Screen::referral), opened(Screen::transferMarket), opened(Screen::registration),
                      opened(Screen::claimTransferForm, Json{{"id", 1021}}),
                      opened(Screen::auditItems, Json{{"titleName", "身份认证"}, {"OPT", "1"}}),
                      opened<BorrowMoneyVCtr>("BorrowMoneyVCtr"),
                      opened<GuaranteeViewController>("GuaranteeViewController"),
                      opened<ChattelMortgageVCtr>("ChattelMortgageVCtr"),
                      opened<PropertyMortgageVCtr>("PropertyMortgageVCtr"),
                      opened<GestureLockViewController>("GestureLockViewController"),
                      opened<ChangeGesturesPasswordViewController>("ChangeGesturesPasswordViewController")),
    [](const auto& info) { return info.param.screen; });

}  // namespace
