// Every screen a reader reaches from the three tabs, walked as a person with a screen reader walks them:
// each tab, each control on it pressed, and each control of the screen that opens, logged out and logged
// in. On every screen met, every control has a name that is a word (not an icon's glyph), every amount
// is said with its unit after a label (never a bare number before what it is), and every choice says its
// value.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "app/ScreenWalk.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/views/Responder.h"

namespace {

using namespace screen_walk;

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

class ReaderWalkTest : public ScreenWalk {
 protected:
  void atScreen(const std::string& path) override {
    checkNoTrap(path);
    check(path);
  }
  void atStop(const std::string& path) override { check(path); }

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
};

TEST_P(ReaderWalkTest, EveryControlIsNamedEveryAmountHasItsUnitAndEveryChoiceItsValue) {
  ASSERT_NO_FATAL_FAILURE(walkTheCase());
  EXPECT_TRUE(faults_.empty()) << faults_.size() << " faults over " << visited_.size()
                               << " screens:" << faultList();
  // A screen opened by itself may have nothing that opens more.
  if (!GetParam().make) {
    EXPECT_GE(visited_.size(), 2u) << "the walk reached screens beyond the tab";
  }
  std::cout << "[ walked   ] " << visited_.size() << " screens from " << GetParam() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Tabs, ReaderWalkTest, ::testing::ValuesIn(tabCases()), tabCaseName);
INSTANTIATE_TEST_SUITE_P(Opened, ReaderWalkTest, ::testing::ValuesIn(openedCases()), openedCaseName);

}  // namespace
