#include "platform/host/a11y/AccessibleProxies.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/views/TextField.h"
#include "platform/ui/views/View.h"

namespace host {
namespace {

namespace T = ui::AccessibilityTrait;

// Each call makes a view of its own, so elements alive together never share an identity, which the
// matching tests rely on. The value left out is an empty string, not an absent one; pass
// std::nullopt for that.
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
    // The rows leave this out, so each expects the element's plain label as its name, even where
    // the value is added to the text.
    std::string name = "名字";
  };
  // A label's text is its name, then its value after a space if it has one: 名字 with 12.00% reads
  // "名字 12.00%". A button's text stays empty. Checked comes from the value for a toggle ("1" or
  // "0") but from the selected trait for a radio button, and a selected tab is not checked at all.
  // Where traits overlap, the more telling one decides the role: header over staticText, tab over
  // button.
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
      {T::button | T::radioButton | T::selected, std::string(), ProxyKind::button, ProxyRole::radioButton, "",
       true},
      {T::button | T::radioButton, std::string(), ProxyKind::button, ProxyRole::radioButton, "", false},
      {T::button, std::string(), ProxyKind::button, ProxyRole::pushButton, "", false},
      {T::button | T::backButton, std::string(), ProxyKind::button, ProxyRole::pushButton, "", false},
      {T::webPage, std::nullopt, ProxyKind::page, ProxyRole::page, "", false},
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
    EXPECT_EQ(plan.name, c.name);
    EXPECT_EQ(plan.id, e.view.get());
    EXPECT_EQ(plan.frame, e.frame);
    EXPECT_EQ(plan.selected, (c.traits & T::selected) != 0);
  }
}

TEST(AccessibleProxies, APasswordsStandInHoldsOnePlaceholderACharacterAndNoneOfItsText) {
  auto field = std::make_shared<ui::TextField>(ui::Rect(0, 0, 100, 30));
  field->setSecureTextEntry(true);
  // Five characters in eight bytes, the emoji taking four of them, so five bullets show that whole
  // characters are counted and not bytes.
  field->setText("pa😀ss");
  ui::AccessibilityElement e = element(T::textEntry | T::secureTextEntry, std::nullopt);
  // The element has no value, so the count of characters can come only from the field behind it.
  e.view = field;
  const StandInPlan plan = proxyFor(e);
  EXPECT_EQ(plan.text, "•••••");
  EXPECT_EQ(plan.text.find("pa"), std::string::npos);
}

TEST(AccessibleProxies, AnEntrysStandInHoldsTheFirstCharactersOfALongTextWhole) {
  std::string text;
  for (std::size_t i = 0; i < kMostEntryCharacters + 10; ++i) text += "青";
  const StandInPlan plan = proxyFor(element(T::textEntry, text));
  // 青 takes three bytes in UTF-8, so the limit in characters is three times as many bytes here. A
  // limit applied to bytes would keep only about a third of this text.
  EXPECT_EQ(plan.text, text.substr(0, kMostEntryCharacters * 3));
  EXPECT_EQ(proxyFor(element(T::textEntry, std::string("短"))).text, "短");
}

TEST(AccessibleProxies, ANotEnabledControlIsSaidSoAndAButtonsValueIsReadAfterItsName) {
  const StandInPlan plan = proxyFor(element(T::button | T::notEnabled, std::string("3 条")));
  EXPECT_FALSE(plan.enabled);
  // The value comes first and the hint after it, joined by a full-width comma.
  EXPECT_EQ(plan.description, "3 条，提示");
}

TEST(AccessibleProxies, AnAlertComesFirstAndTheSameViewOfTheSameKindKeepsItsStandIn) {
  const std::vector<ui::AccessibilityElement> elements{element(T::button), element(T::staticText)};
  const auto plans = proxiesFor(elements, "密码错误", ui::Rect(0, 0, 100, 50));
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_EQ(plans[0].role, ProxyRole::alert);
  EXPECT_EQ(plans[0].text, "密码错误");
  // No view was passed for the alert, so it has no identity of its own.
  EXPECT_EQ(plans[0].id, nullptr);
  // An empty message adds no alert, and the plans are then just the elements'.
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

// A reader says an alert as the focus comes into it only where the focused element is the alert's child:
// the elements inside the modal view are, the screen's beside it and the overlay's alert hold nothing.
TEST(AccessibleProxies, AModalAlertHoldsTheElementsInsideItsViewAndTheOverlayNone) {
  auto modal = std::make_shared<ui::View>(ui::Rect(0, 0, 100, 100));
  auto field = ui::TextField::create();
  auto button = std::make_shared<ui::View>(ui::Rect(0, 50, 100, 44));
  auto inner = std::make_shared<ui::View>(ui::Rect(0, 0, 100, 50));
  // The field lies two levels below the modal view and the button one, so being inside must hold
  // for any depth, not just for direct children.
  modal->addSubview(inner);
  inner->addSubview(field);
  modal->addSubview(button);
  std::vector<ui::AccessibilityElement> elements{element(T::button), element(T::textEntry),
                                                 element(T::button)};
  elements[1].view = field;
  elements[2].view = button;
  using Holders = std::vector<std::optional<std::size_t>>;
  const auto plans = proxiesFor(elements, "收益计算", modal->frame(), modal);
  ASSERT_EQ(plans.size(), 4u);
  EXPECT_EQ(plans[0].id, modal.get());
  EXPECT_TRUE(plans[0].modal);
  // Plan 0 is the alert, so the elements are at 1 to 3. Element 0 kept its own view outside the
  // modal one and has no holder; the field and the button point to 0.
  EXPECT_EQ(holdersOf(plans), (Holders{std::nullopt, std::nullopt, 0, 0}));
  // In round brackets the number is a count: four entries, none with a holder. In braces it would
  // be a single entry holding 4.
  EXPECT_EQ(holdersOf(proxiesFor(elements, "密码错误", modal->frame())), Holders(4));
  EXPECT_EQ(holdersOf(proxiesFor(elements, "", {})), Holders(3));
}

TEST(AccessibleProxies, AStandInIsKeptForTheSameElementOfTheSameKindWhateverElseChanges) {
  const auto a = element(T::button);
  const auto b = element(T::tab);
  const auto c = element(T::staticText);
  // With no elements to follow it, the alert is the one plan in the list.
  const StandInPlan alert = proxiesFor({}, "密码错误", ui::Rect(0, 0, 10, 10))[0];
  ui::AccessibilityElement renamed = a;
  renamed.label = "另一个名字";
  renamed.frame = ui::Rect(9, 9, 9, 9);
  ui::AccessibilityElement retyped = a;
  retyped.traits = T::link;
  using Kept = std::vector<std::optional<std::size_t>>;
  struct Case {
    const char* what;
    std::vector<StandInPlan> was;
    std::vector<StandInPlan> now;
    Kept kept;
  };
  const Case cases[] = {
      {"nothing changed", {proxyFor(a), proxyFor(b)}, {proxyFor(a), proxyFor(b)}, Kept{0, 1}},
      {"an element came before", {proxyFor(b)}, {proxyFor(c), proxyFor(b)}, Kept{std::nullopt, 0}},
      {"an element went", {proxyFor(a), proxyFor(c), proxyFor(b)}, {proxyFor(a), proxyFor(b)}, Kept{0, 2}},
      {"reordered", {proxyFor(a), proxyFor(b)}, {proxyFor(b), proxyFor(a)}, Kept{1, 0}},
      {"renamed and moved", {proxyFor(a)}, {proxyFor(renamed)}, Kept{0}},
      {"another kind", {proxyFor(a)}, {proxyFor(retyped)}, Kept{std::nullopt}},
      {"an alert came", {proxyFor(a)}, {alert, proxyFor(a)}, Kept{std::nullopt, 0}},
      {"the alert stays", {alert, proxyFor(a)}, {alert, proxyFor(a)}, Kept{0, 1}},
      {"one stand-in serves one plan", {proxyFor(a)}, {proxyFor(a), proxyFor(a)}, Kept{0, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(keptStandIns(c.was, c.now), c.kept);
  }
}

TEST(AccessibleProxies, AViewMadeWhereAGoneOneWasGetsANewStandIn) {
  auto first = element(T::button);
  const StandInPlan was = proxyFor(first);
  StandInPlan now = was;
  // Another element whose address is the gone one's.
  now.view = std::make_shared<ui::View>(ui::Rect(0, 0, 1, 1));
  // The copy has the same id, kind and role, so only the view can tell the two apart. An address
  // may be used again once its view is gone, so it can't prove the element is the same.
  EXPECT_FALSE(now.sameStandIn(was));
  EXPECT_EQ(keptStandIns({was}, {now})[0], std::nullopt);
}

TEST(AccessibleProxies, AnEntrysTextChangesAsThePieceTypedOrDeleted) {
  struct Case {
    std::string was, now;
    // Where the change starts, how many characters go, and what is put there; both numbers count
    // characters, not bytes.
    TextEdit edit;
  };
  // The shared start is taken before the shared end, so "aa" to "aaa" inserts at 2, not at 0. 青岚贷
  // to 青贷 shares one character at each end, which leaves one removed at 1. Equal texts give an
  // empty edit at their end. 借 and 倒 share their first two bytes and 青 and 倒 their last, so a
  // comparison by bytes would split them.
  const Case cases[] = {
      {"138", "1380", {3, 0, "0"}},
      {"aa", "aaa", {2, 0, "a"}},
      {"1380", "138", {3, 1, ""}},
      {"", "青岚", {0, 0, "青岚"}},
      {"青岚", "青岚贷", {2, 0, "贷"}},
      {"青岚贷", "青贷", {1, 1, ""}},
      // Characters that share their first or last bytes: the change is whole characters.
      {"借", "倒", {0, 1, "倒"}},
      {"a青b", "a倒b", {1, 1, "倒"}},
      {"a青", "a倒", {1, 1, "倒"}},
      {"50000", "5", {1, 4, ""}},
      {"abc", "xyz", {0, 3, "xyz"}},
      {"same", "same", {4, 0, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.was + " -> " + c.now);
    EXPECT_EQ(textEdit(c.was, c.now), c.edit);
  }
}

// One case a row of the focus table in the header, and the rows' order where two hold.
TEST(AccessibleProxies, TheFocusGoesWhereTheTableSays) {
  using Kind = FocusTarget::Kind;
  struct Case {
    const char* row;
    FocusSituation situation;
    FocusTarget target;
  };
  const auto at = [](std::size_t i) { return std::optional<std::size_t>(i); };
  const Case cases[] = {
      {"an alert appeared, the keyboard on its field: the field, said inside the alert",
       {true, false, false, at(4), at(1), at(3), true, false},
       {Kind::standIn, 3, false}},
      {"an alert appeared, the keyboard on nothing inside it: the alert",
       {true, false, false, at(4), at(1), {}, true, false},
       {Kind::standIn, 0, true}},
      {"the alert went back to the remembered",
       {false, true, false, at(4), at(1), at(3), false, true},
       {Kind::standIn, 4, true}},
      {"the alert went, nothing remembered: the title",
       {false, true, false, {}, at(1), at(3), false, true},
       {Kind::standIn, 1, true}},
      {"the screen changed: the title",
       {false, false, true, {}, at(2), at(3), false, false},
       {Kind::standIn, 2, true}},
      {"the screen changed with no title nor element",
       {false, false, true, {}, {}, at(3), false, false},
       {Kind::standIn, 3, false}},
      {"the title came after the screen, the focus still on its first element",
       {false, false, false, {}, at(1), at(0), false, true, true},
       {Kind::standIn, 1, true}},
      {"the title came, but the keyboard moved since",
       {false, false, false, {}, at(1), at(5), true, true, true},
       {Kind::standIn, 5, false}},
      {"the keyboard moved", {false, false, false, {}, at(1), at(5), true, true}, {Kind::standIn, 5, false}},
      {"the keyboard is on an element, nothing chosen",
       {false, false, false, {}, at(1), at(5), false, false},
       {Kind::standIn, 5, false}},
      {"the keyboard stayed while a chosen title has the focus",
       {false, false, false, {}, at(1), at(5), false, true},
       {Kind::stay, 0, true}},
      {"a chosen stand-in keeps it",
       {false, false, false, {}, at(1), {}, false, true},
       {Kind::stay, 0, true}},
      {"anything else: the picture",
       {false, false, false, {}, at(1), {}, false, false},
       {Kind::picture, 0, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(focusAfterSync(c.situation), c.target);
  }
}

}  // namespace
}  // namespace host
