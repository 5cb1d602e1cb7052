// The window's objects for the accessibility bus, called as the AT-SPI bridge calls them for a reader: no
// bus, no display.
#include "platform/host/a11y/AtkStandIns.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using host::ProxyKind;
using host::ProxyRole;

host::StandInText holding(std::string text) {
  host::StandInText held;
  held.text = std::move(text);
  return held;
}

// What the reader's calls asked of the window.
struct Owner : host::StandInOwner {
  std::vector<std::string> calls;
  void press(AtkObject*) override { calls.push_back("press"); }
  void insertText(AtkObject*, int at, const std::string& text) override {
    calls.push_back("insert " + std::to_string(at) + " " + text);
  }
  void deleteText(AtkObject*, int from, int to) override {
    calls.push_back("delete " + std::to_string(from) + " " + std::to_string(to));
  }
  void step(AtkObject*, bool up) override { calls.push_back(up ? "up" : "down"); }
  bool viewGone(AtkObject*) const override { return gone; }
  std::optional<std::string> nameNow(AtkObject*) const override { return name; }
  std::optional<std::string> descriptionNow(AtkObject*) const override { return description; }
  std::optional<host::StandInText> textNow(AtkObject* object) const override {
    const auto it = texts.find(object);
    return it == texts.end() ? std::nullopt : std::optional<host::StandInText>(it->second);
  }
  bool moveCaret(AtkObject* object, int caret) override {
    calls.push_back("caret " + std::to_string(caret));
    texts[object].caret = caret;
    return true;
  }
  bool gone = false;
  std::optional<std::string> name;
  std::optional<std::string> description;
  // What each stand-in's element holds now.
  std::map<AtkObject*, host::StandInText> texts;
};

// Every signal of `name` on `object`, its first two numbers and text where it has them.
struct Heard {
  std::vector<std::string> events;
  static void onText(AtkObject*, gint at, gint length, gchar* text, gpointer data) {
    static_cast<Heard*>(data)->events.push_back(std::to_string(at) + "," + std::to_string(length) + "," +
                                                text);
  }
  static void onState(AtkObject*, gchar* state, gboolean on, gpointer data) {
    static_cast<Heard*>(data)->events.push_back(std::string(state) + (on ? "+" : "-"));
  }
  static void onChildren(AtkObject*, guint index, gpointer child, gpointer data) {
    static_cast<Heard*>(data)->events.push_back(std::to_string(index) + ":" +
                                                atk_object_get_name(ATK_OBJECT(child)));
  }
};

class AtkStandInsTest : public ::testing::Test {
 protected:
  AtkObject* make(ProxyKind kind, ProxyRole role) {
    AtkObject* object = host::makeStandIn(kind, role, &owner_);
    made_.push_back(object);
    return object;
  }
  void TearDown() override {
    for (AtkObject* object : made_) g_object_unref(object);
  }
  AtkObject* frameMade() {
    AtkObject* frame = host::makeFrame("青岚贷");
    made_.push_back(frame);
    return frame;
  }
  AtkObject* entryHolding(const std::string& text) {
    AtkObject* entry = make(ProxyKind::entry, ProxyRole::text);
    owner_.texts[entry] = holding(text);
    return entry;
  }
  bool hasState(AtkObject* object, AtkStateType state) {
    AtkStateSet* set = atk_object_ref_state_set(object);
    const bool has = atk_state_set_contains_state(set, state);
    g_object_unref(set);
    return has;
  }

  Owner owner_;
  std::vector<AtkObject*> made_;
};

// ---- What each kind is on the bus: its role and what a reader can call on it.
struct KindCase {
  ProxyKind kind;
  ProxyRole role;
  AtkRole atkRole;
  bool text;
  bool editable;
  bool value;
  const char* action;  // its first action's name, or null
};

class AtkStandInKindTest : public AtkStandInsTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(AtkStandInKindTest, HasTheRoleAndTheInterfacesOfItsKind) {
  const KindCase& c = GetParam();
  AtkObject* object = make(c.kind, c.role);
  EXPECT_EQ(atk_object_get_role(object), c.atkRole);
  EXPECT_TRUE(ATK_IS_COMPONENT(object));
  EXPECT_EQ(ATK_IS_TEXT(object), c.text);
  EXPECT_EQ(ATK_IS_EDITABLE_TEXT(object), c.editable);
  EXPECT_EQ(ATK_IS_VALUE(object), c.value);
  ASSERT_EQ(ATK_IS_ACTION(object), c.action != nullptr);
  if (c.action) {
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(object), 0), c.action);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AtkStandInKindTest,
    ::testing::Values(
        KindCase{ProxyKind::button, ProxyRole::pushButton, ATK_ROLE_PUSH_BUTTON, false, false, false,
                 "click"},
        KindCase{ProxyKind::button, ProxyRole::tab, ATK_ROLE_PAGE_TAB, false, false, false, "click"},
        KindCase{ProxyKind::button, ProxyRole::link, ATK_ROLE_LINK, false, false, false, "click"},
        KindCase{ProxyKind::button, ProxyRole::checkBox, ATK_ROLE_CHECK_BOX, false, false, false, "click"},
        KindCase{ProxyKind::button, ProxyRole::radioButton, ATK_ROLE_RADIO_BUTTON, false, false, false,
                 "click"},
        KindCase{ProxyKind::entry, ProxyRole::text, ATK_ROLE_TEXT, true, true, false, "activate"},
        KindCase{ProxyKind::passwordEntry, ProxyRole::passwordText, ATK_ROLE_PASSWORD_TEXT, true, true, false,
                 "activate"},
        KindCase{ProxyKind::slider, ProxyRole::slider, ATK_ROLE_SLIDER, false, false, true, "increment"},
        KindCase{ProxyKind::label, ProxyRole::label, ATK_ROLE_LABEL, true, false, false, nullptr},
        KindCase{ProxyKind::label, ProxyRole::heading, ATK_ROLE_HEADING, true, false, false, nullptr},
        KindCase{ProxyKind::alert, ProxyRole::alert, ATK_ROLE_ALERT, true, false, false, nullptr},
        KindCase{ProxyKind::image, ProxyRole::image, ATK_ROLE_IMAGE, false, false, false, nullptr},
        KindCase{ProxyKind::page, ProxyRole::page, ATK_ROLE_FILLER, false, false, false, nullptr}));

TEST_F(AtkStandInsTest, ALivePagesPlaceIsASocketForThePagesOwnTreeAndKnowsItsPlace) {
  AtkObject* frame = frameMade();
  AtkObject* title = make(ProxyKind::label, ProxyRole::heading);
  AtkObject* page = make(ProxyKind::page, ProxyRole::page);
  EXPECT_TRUE(ATK_IS_SOCKET(page));
  host::setChildren(frame, {title, page});
  EXPECT_EQ(atk_object_get_index_in_parent(page), 1);
  host::setStates(page, {.enabled = true});
  EXPECT_TRUE(hasState(page, ATK_STATE_SHOWING));
  EXPECT_FALSE(hasState(page, ATK_STATE_FOCUSABLE)) << "the page's own objects take the focus";
}

// ---- Where each object shows, as a review by the pointer or a flat review asks: in the window's pixels and
// the screen's, wherever the window stands and however the picture is scaled. A page's place holds the
// page's own tree; a review that finds it sizeless or unseen skips the page.
class AtkStandInPlaceTest : public AtkStandInsTest, public ::testing::WithParamInterface<ProxyKind> {
 protected:
  void TearDown() override {
    host::placeWindowBy(nullptr);
    AtkStandInsTest::TearDown();
  }
  static std::array<int, 4> extentsOf(AtkObject* object, AtkCoordType coords) {
    std::array<int, 4> r{-1, -1, -1, -1};
    atk_component_get_extents(ATK_COMPONENT(object), &r[0], &r[1], &r[2], &r[3], coords);
    return r;
  }
};

TEST_P(AtkStandInPlaceTest, ShowsWhereTheBridgePlacedItAndSaysItShows) {
  AtkObject* frame = frameMade();
  AtkObject* object = make(GetParam(), GetParam() == ProxyKind::page ? ProxyRole::page : ProxyRole::label);
  host::setChildren(frame, {object});
  host::placeWindowBy([] {
    return host::WindowPlace{
        .x = 137, .y = 61, .width = 800, .height = 1400, .pictureX = 40, .pictureY = 0, .scale = 2};
  });
  host::setExtents(object, 0, 64, 375, 603);
  EXPECT_EQ(extentsOf(object, ATK_XY_WINDOW), (std::array<int, 4>{40, 128, 750, 1206}));
  EXPECT_EQ(extentsOf(object, ATK_XY_SCREEN), (std::array<int, 4>{177, 189, 750, 1206}));
  EXPECT_TRUE(hasState(object, ATK_STATE_SHOWING));
  EXPECT_TRUE(hasState(object, ATK_STATE_VISIBLE));
}

INSTANTIATE_TEST_SUITE_P(Kinds, AtkStandInPlaceTest,
                         ::testing::Values(ProxyKind::button, ProxyKind::entry, ProxyKind::label,
                                           ProxyKind::image, ProxyKind::page));

// The name a reader asks for is the element's as its view gives it then; where the owner has none to give,
// the name the stand-in was last told.
TEST_F(AtkStandInsTest, TheNameIsAskedOfTheOwnerWhenAReaderAsks) {
  AtkObject* label = make(ProxyKind::label, ProxyRole::label);
  host::startName(label, "预期收益", "");
  const std::pair<std::optional<std::string>, const char*> cases[] = {
      {std::nullopt, "预期收益"},
      {"预期收益 9.863014元", "预期收益 9.863014元"},
      {"预期收益 1009.86元", "预期收益 1009.86元"},
  };
  for (const auto& [given, said] : cases) {
    owner_.name = given;
    EXPECT_STREQ(atk_object_get_name(label), said);
  }
  host::disown(label);
  EXPECT_STREQ(atk_object_get_name(label), "预期收益") << "forgotten: no owner is asked";
}

// A reader holding a stand-in whose view went, or that its owner forgot, finds it defunct: nothing else it
// says holds any more.
TEST_F(AtkStandInsTest, AStandInWhoseViewWentOrThatWasForgottenIsDefunct) {
  AtkObject* button = make(ProxyKind::button, ProxyRole::pushButton);
  host::setStates(button, {.enabled = true, .focusable = true});
  EXPECT_FALSE(hasState(button, ATK_STATE_DEFUNCT));
  EXPECT_TRUE(hasState(button, ATK_STATE_SHOWING));
  owner_.gone = true;
  EXPECT_TRUE(hasState(button, ATK_STATE_DEFUNCT));
  EXPECT_FALSE(hasState(button, ATK_STATE_SHOWING));
  owner_.gone = false;
  host::disown(button);
  EXPECT_TRUE(hasState(button, ATK_STATE_DEFUNCT));
  EXPECT_FALSE(hasState(button, ATK_STATE_FOCUSABLE));
  AtkObject* frame = frameMade();
  EXPECT_FALSE(hasState(frame, ATK_STATE_DEFUNCT)) << "the window owns itself";
}

// ---- Actions reach the owner, and only while the stand-in is its and enabled.

TEST_F(AtkStandInsTest, AClickReachesTheOwnerOnlyWhileTheButtonIsEnabledAndOwned) {
  AtkObject* button = make(ProxyKind::button, ProxyRole::pushButton);
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(button), 0));
  host::setStates(button, {.enabled = false});
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(button), 0));
  host::setStates(button, {.enabled = true});
  host::disown(button);
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(button), 0));
  EXPECT_EQ(owner_.calls, std::vector<std::string>{"press"});
}

// Every action a kind has, by its name and what doing it tells the owner; none past them.
struct ActionCase {
  ProxyKind kind;
  ProxyRole role;
  std::vector<std::string> names;
  std::vector<std::string> calls;  // the owner's, after each action is done once, in order
};

class AtkStandInActionTest : public AtkStandInsTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(AtkStandInActionTest, HasTheActionsOfItsKindAndNoneBeyond) {
  const ActionCase& c = GetParam();
  AtkObject* object = make(c.kind, c.role);
  AtkAction* action = ATK_ACTION(object);
  const auto count = static_cast<gint>(c.names.size());
  ASSERT_EQ(atk_action_get_n_actions(action), count);
  for (gint i = 0; i < count; ++i) {
    EXPECT_EQ(atk_action_get_name(action, i), c.names[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(atk_action_do_action(action, i)) << c.names[static_cast<std::size_t>(i)];
  }
  EXPECT_EQ(atk_action_get_name(action, count), nullptr);
  EXPECT_EQ(atk_action_get_name(action, -1), nullptr);
  EXPECT_FALSE(atk_action_do_action(action, count));
  EXPECT_FALSE(atk_action_do_action(action, -1));
  EXPECT_EQ(owner_.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AtkStandInActionTest,
    ::testing::Values(ActionCase{ProxyKind::button, ProxyRole::pushButton, {"click"}, {"press"}},
                      ActionCase{ProxyKind::entry, ProxyRole::text, {"activate"}, {"press"}},
                      ActionCase{ProxyKind::passwordEntry, ProxyRole::passwordText, {"activate"}, {"press"}},
                      ActionCase{
                          ProxyKind::slider, ProxyRole::slider, {"increment", "decrement"}, {"up", "down"}}));

TEST_F(AtkStandInsTest, TextSetInsertedOrDeletedGoesToTheOwnerAsTypingAndTheTextWaitsForTheScreen) {
  AtkObject* entry = entryHolding("138");
  atk_editable_text_set_text_contents(ATK_EDITABLE_TEXT(entry), "13800");
  gint at = 3;
  atk_editable_text_insert_text(ATK_EDITABLE_TEXT(entry), "00x", 2, &at);
  atk_editable_text_delete_text(ATK_EDITABLE_TEXT(entry), 1, 2);
  EXPECT_EQ(owner_.calls,
            (std::vector<std::string>{"delete 0 -1", "insert 0 13800", "insert 3 00", "delete 1 2"}));
  // Only what the screen shows is the text.
  gchar* text = atk_text_get_text(ATK_TEXT(entry), 0, -1);
  EXPECT_STREQ(text, "138");
  g_free(text);
}

TEST_F(AtkStandInsTest, ASliderStepsByItsValueOrItsActionsAndSaysItsValueInWords) {
  AtkObject* slider = make(ProxyKind::slider, ProxyRole::slider);
  owner_.texts[slider] = holding("男");
  atk_value_set_value(ATK_VALUE(slider), 2);
  atk_value_set_value(ATK_VALUE(slider), 0);
  atk_action_do_action(ATK_ACTION(slider), 1);
  EXPECT_EQ(owner_.calls, (std::vector<std::string>{"up", "down", "down"}));
  gdouble current = 0;
  gchar* words = nullptr;
  atk_value_get_value_and_text(ATK_VALUE(slider), &current, &words);
  EXPECT_EQ(current, 1) << "it rests in the middle, so either step is seen";
  EXPECT_STREQ(words, "男");
  g_free(words);
  // What a reader says of the value: the words, not the number.
  const auto said = [&] {
    AtkAttributeSet* set = atk_object_get_attributes(slider);
    std::string text;
    for (GSList* item = set; item; item = item->next) {
      auto* attribute = static_cast<AtkAttribute*>(item->data);
      if (std::string(attribute->name) == "valuetext") text = attribute->value;
    }
    atk_attribute_set_free(set);
    return text;
  };
  EXPECT_EQ(said(), "男");
  owner_.texts[slider] = holding("女");
  EXPECT_EQ(said(), "女");
}

// A slider whose element has a place among its values (the dots' page, the chosen segment) answers it as
// its number, so a reader that says a value only where the number moved says each step; a value set
// above or below it steps that way.
TEST_F(AtkStandInsTest, ASliderWithAPlaceAnswersItAsItsNumberAndStepsFromIt) {
  AtkObject* slider = make(ProxyKind::slider, ProxyRole::slider);
  const auto at = [](std::string words, int index, int count) {
    host::StandInText held = holding(std::move(words));
    held.place = std::pair{index, count};
    return held;
  };
  struct Step {
    host::StandInText now;
    double current, upper;
  };
  const Step steps[] = {{at("第1页，共3页", 0, 3), 0, 2},
                        {at("第2页，共3页", 1, 3), 1, 2},
                        {at("第3页，共3页", 2, 3), 2, 2},
                        {at("女", 1, 2), 1, 1}};
  for (const Step& step : steps) {
    owner_.texts[slider] = step.now;
    gdouble current = -1;
    gchar* words = nullptr;
    atk_value_get_value_and_text(ATK_VALUE(slider), &current, &words);
    EXPECT_EQ(current, step.current) << step.now.text;
    EXPECT_EQ(words, step.now.text);
    g_free(words);
    AtkRange* range = atk_value_get_range(ATK_VALUE(slider));
    EXPECT_EQ(atk_range_get_lower_limit(range), 0);
    EXPECT_EQ(atk_range_get_upper_limit(range), step.upper) << step.now.text;
    atk_range_free(range);
  }
  owner_.calls.clear();
  owner_.texts[slider] = at("第2页，共3页", 1, 3);
  atk_value_set_value(ATK_VALUE(slider), 2);
  atk_value_set_value(ATK_VALUE(slider), 0);
  atk_value_set_value(ATK_VALUE(slider), 1);
  EXPECT_EQ(owner_.calls, (std::vector<std::string>{"up", "down"})) << "the place it has is no step";
}

// ---- Text as a reader reads it.

TEST_F(AtkStandInsTest, AnEditIsSentAsThePieceAndTheTextFollows) {
  AtkObject* entry = entryHolding("13800");
  Heard heard;
  g_signal_connect(entry, "text-insert", G_CALLBACK(Heard::onText), &heard);
  g_signal_connect(entry, "text-remove", G_CALLBACK(Heard::onText), &heard);
  host::editText(entry, "13800", host::textEdit("13800", "1380000"));
  host::editText(entry, "1380000", host::textEdit("1380000", "13我00"));
  EXPECT_EQ(heard.events, (std::vector<std::string>{"5,2,00", "2,3,800", "2,1,我"}));
  owner_.texts[entry] = holding("13我00");
  gchar* text = atk_text_get_text(ATK_TEXT(entry), 0, -1);
  EXPECT_STREQ(text, "13我00");
  g_free(text);
  EXPECT_EQ(atk_text_get_character_count(ATK_TEXT(entry)), 5);
}

// A new title's text is news only with the object: an event of it, read once the focus is on it, would let
// the reader take that focus silently and say nothing at the focus event.
TEST_F(AtkStandInsTest, TheTextANewStandInStartsWithIsToldToNoOneAndThenEditsAreSent) {
  AtkObject* title = make(ProxyKind::label, ProxyRole::heading);
  Heard heard;
  g_signal_connect(title, "text-insert", G_CALLBACK(Heard::onText), &heard);
  g_signal_connect(title, "text-remove", G_CALLBACK(Heard::onText), &heard);
  host::startName(title, "青岚贷会员服务协议", "");
  owner_.texts[title] = holding("青岚贷会员服务协议");
  EXPECT_TRUE(heard.events.empty());
  EXPECT_EQ(atk_text_get_character_count(ATK_TEXT(title)), 9);
  host::editText(title, "青岚贷会员服务协议", host::textEdit("青岚贷会员服务协议", "青岚贷"));
  EXPECT_EQ(heard.events, (std::vector<std::string>{"3,6,会员服务协议"}));
}

TEST_F(AtkStandInsTest, TheCaretMovesWithinTheTextAndIsToldOnlyWhenItMoves) {
  AtkObject* entry = entryHolding("青岚贷");
  Heard heard;
  g_signal_connect(entry, "text-caret-moved", G_CALLBACK(+[](AtkObject*, gint at, gpointer data) {
                     static_cast<Heard*>(data)->events.push_back(std::to_string(at));
                   }),
                   &heard);
  host::setCaret(entry, 2);
  host::setCaret(entry, 2);
  host::setCaret(entry, 3);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"2", "3"}));
  owner_.texts[entry].caret = 10;
  EXPECT_EQ(atk_text_get_caret_offset(ATK_TEXT(entry)), 3) << "within the text";
}

// A reader's caret in a field is the field's to move; in a label, which has none, it is the reader's own.
TEST_F(AtkStandInsTest, AReadersCaretGoesToTheInputAndStaysInALabel) {
  AtkObject* entry = entryHolding("青岚贷");
  owner_.texts[entry].caret = 3;
  EXPECT_TRUE(atk_text_set_caret_offset(ATK_TEXT(entry), 1));
  EXPECT_EQ(atk_text_get_caret_offset(ATK_TEXT(entry)), 1);
  AtkObject* label = make(ProxyKind::label, ProxyRole::label);
  owner_.texts[label] = holding("待收本息");
  EXPECT_TRUE(atk_text_set_caret_offset(ATK_TEXT(label), 9));
  EXPECT_EQ(atk_text_get_caret_offset(ATK_TEXT(label)), 4);
  EXPECT_EQ(owner_.calls, std::vector<std::string>{"caret 1"});
}

// What a reader reads of a text, a value or a description is the element's as it is when the reader asks,
// though no event has told of the change yet: a reader that reads on its own (a review, a say-all, a
// magnifier following the caret) never meets a copy the screen left behind.
TEST_F(AtkStandInsTest, TextValueAndDescriptionAreTheElementsWhenAReaderAsks) {
  AtkObject* entry = entryHolding("138");
  owner_.texts[entry] = holding("13800 万元");
  owner_.texts[entry].caret = 5;
  owner_.texts[entry].selectionStart = 2;
  owner_.texts[entry].selectionEnd = 5;
  gchar* text = atk_text_get_text(ATK_TEXT(entry), 0, -1);
  EXPECT_STREQ(text, "13800 万元");
  g_free(text);
  EXPECT_EQ(atk_text_get_character_count(ATK_TEXT(entry)), 8);
  EXPECT_EQ(atk_text_get_character_at_offset(ATK_TEXT(entry), 6), static_cast<gunichar>(U'万'));
  EXPECT_EQ(atk_text_get_caret_offset(ATK_TEXT(entry)), 5);
  gint start = -1;
  gint end = -1;
  gchar* word = atk_text_get_string_at_offset(ATK_TEXT(entry), 1, ATK_TEXT_GRANULARITY_WORD, &start, &end);
  EXPECT_STREQ(word, "13800");
  EXPECT_EQ(std::pair(start, end), std::pair(0, 5));
  g_free(word);
  ASSERT_EQ(atk_text_get_n_selections(ATK_TEXT(entry)), 1);
  gchar* selected = atk_text_get_selection(ATK_TEXT(entry), 0, &start, &end);
  EXPECT_STREQ(selected, "800");
  EXPECT_EQ(std::pair(start, end), std::pair(2, 5));
  g_free(selected);
  owner_.texts[entry].selectionStart = 5;
  EXPECT_EQ(atk_text_get_n_selections(ATK_TEXT(entry)), 0) << "a caret alone selects nothing";

  AtkObject* slider = make(ProxyKind::slider, ProxyRole::slider);
  owner_.texts[slider] = holding("第2页，共3页");
  gchar* words = nullptr;
  atk_value_get_value_and_text(ATK_VALUE(slider), nullptr, &words);
  EXPECT_STREQ(words, "第2页，共3页");
  g_free(words);

  AtkObject* button = make(ProxyKind::button, ProxyRole::pushButton);
  host::startName(button, "立即投资", "起投金额100元");
  EXPECT_STREQ(atk_object_get_description(button), "起投金额100元") << "none given: the one told";
  owner_.description = "起投金额1000元";
  EXPECT_STREQ(atk_object_get_description(button), "起投金额1000元");
}

// A stand-in whose view went says nothing of it: it is defunct, its description and text empty, not the
// last ones the view gave.
TEST_F(AtkStandInsTest, AStandInWhoseViewWentSaysNothingStale) {
  AtkObject* button = make(ProxyKind::button, ProxyRole::pushButton);
  host::startName(button, "立即投资", "起投金额100元");
  owner_.description = "起投金额100元";
  AtkObject* label = make(ProxyKind::label, ProxyRole::label);
  owner_.texts[label] = holding("待收本息 5,286.40元");
  owner_.gone = true;
  owner_.texts.erase(label);
  EXPECT_STREQ(atk_object_get_description(button), "");
  EXPECT_EQ(atk_text_get_character_count(ATK_TEXT(label)), 0);
  EXPECT_TRUE(hasState(button, ATK_STATE_DEFUNCT));
  owner_.gone = false;
  host::disown(button);
  EXPECT_STREQ(atk_object_get_description(button), "") << "forgotten: nothing of it holds";
}

struct PieceCase {
  const char* text;
  int offset;
  AtkTextGranularity granularity;
  const char* piece;
  int start;
  int end;
};

class AtkTextPieceTest : public AtkStandInsTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(AtkTextPieceTest, ThePieceAtAnOffsetIsACharacterAWordOrTheLine) {
  const PieceCase& c = GetParam();
  AtkObject* entry = entryHolding(c.text);
  gint start = -1;
  gint end = -1;
  gchar* piece = atk_text_get_string_at_offset(ATK_TEXT(entry), c.offset, c.granularity, &start, &end);
  EXPECT_STREQ(piece, c.piece);
  EXPECT_EQ(start, c.start);
  EXPECT_EQ(end, c.end);
  g_free(piece);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, AtkTextPieceTest,
    ::testing::Values(PieceCase{"借款 500 万", 3, ATK_TEXT_GRANULARITY_CHAR, "5", 3, 4},
                      PieceCase{"借款 500 万", 4, ATK_TEXT_GRANULARITY_WORD, "500", 3, 6},
                      PieceCase{"借款 500 万", 1, ATK_TEXT_GRANULARITY_WORD, "款", 1, 2},
                      PieceCase{"借款 500 万", 2, ATK_TEXT_GRANULARITY_WORD, " ", 2, 3},
                      PieceCase{"借款 500 万", 4, ATK_TEXT_GRANULARITY_LINE, "借款 500 万", 0, 8},
                      PieceCase{"借款 500 万", 8, ATK_TEXT_GRANULARITY_CHAR, "", 8, 8},
                      PieceCase{"", 0, ATK_TEXT_GRANULARITY_WORD, "", 0, 0}));

// ---- States and the events a reader follows.

TEST_F(AtkStandInsTest, StatesChangeInPlaceAndEachChangeIsToldOnce) {
  for (const ProxyRole role : {ProxyRole::checkBox, ProxyRole::radioButton}) {
    AtkObject* box = make(ProxyKind::button, role);
    Heard heard;
    g_signal_connect(box, "state-change", G_CALLBACK(Heard::onState), &heard);
    host::setStates(box, {.enabled = true, .checked = true, .focusable = true});
    host::setStates(box, {.enabled = true, .checked = true, .focusable = true});
    host::setFocused(box, true);
    host::setStates(box, {.enabled = false, .checked = true, .focusable = true});
    EXPECT_EQ(heard.events, (std::vector<std::string>{"checked+", "focused+", "enabled-", "sensitive-"}));
    EXPECT_TRUE(hasState(box, ATK_STATE_CHECKABLE));
    EXPECT_TRUE(hasState(box, ATK_STATE_CHECKED));
    EXPECT_TRUE(hasState(box, ATK_STATE_FOCUSED));
    EXPECT_TRUE(hasState(box, ATK_STATE_FOCUSABLE));
    EXPECT_FALSE(hasState(box, ATK_STATE_ENABLED));
  }
}

TEST_F(AtkStandInsTest, ChildrenThatComeGoOrMoveAreToldAtTheirPlaces) {
  AtkObject* frame = frameMade();
  AtkObject* a = make(ProxyKind::label, ProxyRole::label);
  AtkObject* b = make(ProxyKind::label, ProxyRole::label);
  AtkObject* c = make(ProxyKind::label, ProxyRole::label);
  atk_object_set_name(a, "a");
  atk_object_set_name(b, "b");
  atk_object_set_name(c, "c");
  Heard added;
  Heard removed;
  g_signal_connect(frame, "children-changed::add", G_CALLBACK(Heard::onChildren), &added);
  g_signal_connect(frame, "children-changed::remove", G_CALLBACK(Heard::onChildren), &removed);
  host::setChildren(frame, {a, b});
  host::setChildren(frame, {a, c, b});
  host::setChildren(frame, {c, b});
  EXPECT_EQ(added.events, (std::vector<std::string>{"0:a", "1:b", "1:c"}));
  EXPECT_EQ(removed.events, (std::vector<std::string>{"0:a"}));
  EXPECT_EQ(atk_object_get_n_accessible_children(frame), 2);
  EXPECT_EQ(atk_object_get_index_in_parent(b), 1);
  EXPECT_EQ(atk_object_get_parent(b), frame);
  EXPECT_EQ(atk_object_get_index_in_parent(a), -1) << "a child gone has no place";
  // Out of order: what moved goes and comes back at its place.
  host::setChildren(frame, {b, c});
  EXPECT_EQ(atk_object_get_index_in_parent(b), 0);
  EXPECT_EQ(atk_object_get_index_in_parent(c), 1);
}

// A new screen comes whole in a panel of its own: the bus hears one object come and one go, however many
// elements the screens hold, and an element both screens share moves into the new panel unheard.
TEST_F(AtkStandInsTest, ANewScreensPanelComesWholeAndIsToldAsOneObject) {
  AtkObject* frame = frameMade();
  AtkObject* a = make(ProxyKind::label, ProxyRole::label);
  AtkObject* shared = make(ProxyKind::button, ProxyRole::tab);
  AtkObject* c = make(ProxyKind::label, ProxyRole::label);
  Heard onFrame;
  Heard onPanels;
  g_signal_connect(frame, "children-changed", G_CALLBACK(Heard::onChildren), &onFrame);
  AtkObject* first = host::makePanel();
  g_signal_connect(first, "children-changed", G_CALLBACK(Heard::onChildren), &onPanels);
  host::adoptChildren(first, {a, shared});
  host::setChildren(frame, {first});
  AtkObject* second = host::makePanel();
  g_signal_connect(second, "children-changed", G_CALLBACK(Heard::onChildren), &onPanels);
  host::adoptChildren(second, {shared, c});
  host::setChildren(frame, {second});
  host::adoptChildren(first, {});
  g_object_unref(first);
  EXPECT_EQ(onFrame.events, (std::vector<std::string>{"0:", "0:", "0:"})) << "added, gone, added";
  EXPECT_TRUE(onPanels.events.empty()) << ::testing::PrintToString(onPanels.events);
  EXPECT_EQ(atk_object_get_role(second), ATK_ROLE_PANEL);
  EXPECT_TRUE(hasState(second, ATK_STATE_MANAGES_DESCENDANTS))
      << "the bus's bridge announces the panel, not each of its stand-ins, one message each";
  EXPECT_EQ(atk_object_get_parent(shared), second);
  EXPECT_EQ(atk_object_get_index_in_parent(shared), 0);
  EXPECT_EQ(atk_object_get_index_in_parent(c), 1);
  EXPECT_EQ(atk_object_get_parent(a), nullptr) << "an element of the screen gone has no place";
  host::adoptChildren(second, {});
  g_object_unref(second);
}

TEST_F(AtkStandInsTest, TheFrameIsAWindowThatSaysWhenItIsActiveOrBusy) {
  AtkObject* frame = frameMade();
  EXPECT_TRUE(ATK_IS_WINDOW(frame));
  int activated = 0;
  g_signal_connect_swapped(frame, "activate", G_CALLBACK(+[](int* n) { ++*n; }), &activated);
  host::setActive(frame, true);
  host::setActive(frame, true);
  host::setBusy(frame, true);
  EXPECT_EQ(activated, 1);
  EXPECT_TRUE(hasState(frame, ATK_STATE_ACTIVE));
  EXPECT_TRUE(hasState(frame, ATK_STATE_BUSY));
}

// ---- Keys: a reader's listeners see each key, and one that keeps it keeps it from the window.

TEST_F(AtkStandInsTest, AKeyIsKeptWhenAnyReadersListenerKeepsIt) {
  AtkObject* application = host::makeApplication("青岚贷");
  made_.push_back(application);
  host::serveRoot(application);
  EXPECT_EQ(atk_get_root(), application);
  EXPECT_STRNE(atk_get_toolkit_name(), "GTK");
  AtkKeyEventStruct key{};
  key.keyval = 'a';
  EXPECT_FALSE(host::passKey(key)) << "no listener, no reader";
  int seen = 0;
  const guint passes = atk_add_key_event_listener(
      +[](AtkKeyEventStruct*, gpointer data) -> gint {
        ++*static_cast<int*>(data);
        return FALSE;
      },
      &seen);
  EXPECT_FALSE(host::passKey(key));
  const guint keeps = atk_add_key_event_listener(
      +[](AtkKeyEventStruct* k, gpointer) -> gint { return k->keyval == 'o'; }, nullptr);
  EXPECT_FALSE(host::passKey(key));
  key.keyval = 'o';
  EXPECT_TRUE(host::passKey(key));
  EXPECT_EQ(seen, 3) << "every listener sees every key";
  atk_remove_key_event_listener(keeps);
  atk_remove_key_event_listener(passes);
  EXPECT_FALSE(host::passKey(key));
}

}  // namespace
