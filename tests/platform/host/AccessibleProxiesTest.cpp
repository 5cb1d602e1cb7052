#include "platform/host/AccessibleProxies.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace host {
namespace {

namespace T = ui::AccessibilityTrait;

// The default value is present but empty, which differs from std::nullopt, the value given for
// password fields. Each call makes a new view, so two elements built here never share an id.
ui::AccessibilityElement element(unsigned traits, std::optional<std::string> value = std::string(),
                                 std::string label = "名字") {
  ui::AccessibilityElement e;
  e.view = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
  e.label = std::move(label);
  e.value = std::move(value);
  e.hint = "提示";
  e.traits = traits;
  e.frame = ui::Rect(1, 2, 30, 40);
  return e;
}

// One row a line of the stand-in table in the header.
TEST(AccessibleProxies, EachElementGetsTheStandInItsTraitsCallFor) {
  struct Case {
    unsigned traits;
    std::optional<std::string> value;
    ProxyKind kind;
    ProxyRole role;
    std::string text;
    bool checked;
  };
  // Traits combine, and the more specific one has to win: a button that is also a tab gets the tab
  // role, and a header that is static text becomes a heading. Entries and sliders show the value
  // as text, labels the name and then the value, as in "名字 12.00%". A toggle's value "1" or "0"
  // becomes the checked state instead.
  const Case cases[] = {
      {T::textEntry | T::secureTextEntry, std::nullopt, ProxyKind::passwordEntry, ProxyRole::passwordText, "",
       false},
      {T::textEntry, std::string("138"), ProxyKind::entry, ProxyRole::text, "138", false},
      {T::searchField, std::string("季盈"), ProxyKind::entry, ProxyRole::text, "季盈", false},
      {T::adjustable, std::string("第 2 页"), ProxyKind::slider, ProxyRole::slider, "第 2 页", false},
      {T::button | T::tab | T::selected, std::string(), ProxyKind::button, ProxyRole::tab, "", false},
      {T::link, std::string(), ProxyKind::button, ProxyRole::link, "", false},
      {T::button | T::toggleButton, std::string("1"), ProxyKind::button, ProxyRole::checkBox, "", true},
      {T::button | T::toggleButton, std::string("0"), ProxyKind::button, ProxyRole::checkBox, "", false},
      {T::button, std::string(), ProxyKind::button, ProxyRole::pushButton, "", false},
      {T::button | T::backButton, std::string(), ProxyKind::button, ProxyRole::pushButton, "", false},
      {T::header | T::staticText, std::string(), ProxyKind::label, ProxyRole::heading, "名字", false},
      {T::image, std::string(), ProxyKind::image, ProxyRole::image, "", false},
      {T::staticText, std::string(), ProxyKind::label, ProxyRole::label, "名字", false},
      {T::none, std::string("12.00%"), ProxyKind::label, ProxyRole::label, "名字 12.00%", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ui::accessibilityTraitNames(c.traits));
    const ui::AccessibilityElement e = element(c.traits, c.value);
    const StandInPlan plan = proxyFor(e);
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.role, c.role);
    EXPECT_EQ(plan.text, c.text);
    EXPECT_EQ(plan.checked, c.checked);
    EXPECT_EQ(plan.name, "名字");
    EXPECT_EQ(plan.id, e.view.get());
    EXPECT_EQ(plan.frame, e.frame);
    EXPECT_EQ(plan.selected, (c.traits & T::selected) != 0);
  }
}

TEST(AccessibleProxies, APasswordsStandInHoldsOnePlaceholderACharacterAndNoneOfItsText) {
  auto field = std::make_shared<ui::TextField>(ui::Rect(0, 0, 100, 30));
  field->setSecureTextEntry(true);
  field->setText("pa😀ss");
  ui::AccessibilityElement e = element(T::textEntry | T::secureTextEntry, std::nullopt);
  // The element carries no value, so the number of placeholders has to come from the field itself.
  // "pa😀ss" is eight bytes but five characters, and five bullets are expected.
  e.view = field;
  const StandInPlan plan = proxyFor(e);
  EXPECT_EQ(plan.text, "•••••");
  EXPECT_EQ(plan.text.find("pa"), std::string::npos);
}

TEST(AccessibleProxies, AnEntrysStandInHoldsTheFirstCharactersOfALongTextWhole) {
  std::string text;
  for (std::size_t i = 0; i < kMostEntryCharacters + 10; ++i) text += "青";
  const StandInPlan plan = proxyFor(element(T::textEntry, text));
  // The character used takes three bytes in UTF-8, so the limit in characters times three is the
  // byte length of the kept text. A limit counted in bytes would keep a third of it.
  EXPECT_EQ(plan.text, text.substr(0, kMostEntryCharacters * 3));
  EXPECT_EQ(proxyFor(element(T::textEntry, std::string("短"))).text, "短");
}

TEST(AccessibleProxies, ANotEnabledControlIsSaidSoAndAButtonsValueIsReadAfterItsName) {
  const StandInPlan plan = proxyFor(element(T::button | T::notEnabled, std::string("3 条")));
  EXPECT_FALSE(plan.enabled);
  // The value comes first, then the hint, joined by a full-width comma.
  EXPECT_EQ(plan.description, "3 条，提示");
}

TEST(AccessibleProxies, AnAlertComesFirstAndTheSameViewOfTheSameKindKeepsItsStandIn) {
  const std::vector<ui::AccessibilityElement> elements{element(T::button), element(T::staticText)};
  const auto plans = proxiesFor(elements, "密码错误", ui::Rect(0, 0, 100, 50));
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_EQ(plans[0].role, ProxyRole::alert);
  EXPECT_EQ(plans[0].text, "密码错误");
  // No view stands behind the alert, so its id is null. An empty message adds no alert, which
  // leaves the two elements' plans.
  EXPECT_EQ(plans[0].id, nullptr);
  EXPECT_EQ(proxiesFor(elements, "", {}).size(), 2u);

  ui::AccessibilityElement changed = elements[0];
  changed.label = "另一个名字";
  changed.frame = ui::Rect(5, 5, 5, 5);
  EXPECT_TRUE(proxyFor(changed).sameStandIn(proxyFor(elements[0])));
  EXPECT_FALSE(proxyFor(changed) == proxyFor(elements[0]));
  changed.traits = T::link;
  EXPECT_FALSE(proxyFor(changed).sameStandIn(proxyFor(elements[0])));
  EXPECT_FALSE(proxyFor(elements[1]).sameStandIn(proxyFor(elements[0])));
}

}  // namespace
}  // namespace host
