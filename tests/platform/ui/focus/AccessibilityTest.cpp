/*
 * Checks what a screen reader is told about the views on show: which become elements, with what
 * label, hint, value, traits and frame, in which order they are read, and what happens when one is
 * activated or adjusted. The fixture shows an empty controller in a window; tests add views to it
 * and ask driver() for the elements as they stand at that call. The tests without the fixture need
 * no window: they watch the observer that views notify when something spoken changes, or check how
 * caption and value pairs are joined into a sentence.
 */
#include "platform/ui/focus/Accessibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/CheckBox.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/PageControl.h"
#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/views/SegmentedControl.h"
#include "platform/ui/views/Switch.h"
#include "platform/ui/views/TabBar.h"
#include "platform/ui/views/TabBarItem.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TableViewCell.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextView.h"

namespace ui {
namespace {

namespace T = AccessibilityTrait;

// Gives each test a plain controller of its own, shown in a window, so the element list holds just
// what the test adds.
class AccessibilityTest : public ::testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    screen_ = ViewController::make<ViewController>();
    showInWindow(screen_);
  }

  std::shared_ptr<View> content() { return screen_->view(); }

  // Labels alone, in reading order. The list is taken anew on each call, so a test can compare it
  // before and after a change.
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (auto& e : driver().accessibilityElements()) out.push_back(e.label);
    return out;
  }

  // Places the view in the root view's coordinates and hands back the same typed pointer, so a
  // control can be built, placed and kept in one expression.
  template <class V>
  std::shared_ptr<V> add(std::shared_ptr<V> view, Rect frame) {
    view->setFrame(frame);
    content()->addSubview(view);
    return view;
  }

  std::shared_ptr<ViewController> screen_;
};

std::shared_ptr<Label> labelWith(const std::string& text) {
  auto label = Label::create();
  label->setText(text);
  return label;
}

// Sets the title for the normal state alone. The selected, disabled button in the table below
// still reads 已选, so this title serves those states too.
std::shared_ptr<Button> buttonWith(const std::string& title) {
  auto button = Button::create();
  button->setTitleForState(title, ControlState::normal);
  return button;
}

// What a control says when the screen sets nothing on it.
TEST_F(AccessibilityTest, ControlsSayWhatTheyShowByDefault) {
  // label, value and traits are what the reader should get. make builds the control when its row
  // is reached, so no two rows share a view. A value of nullopt means that none is reported at
  // all, which is not the same as an empty one.
  struct Case {
    const char* what;
    std::function<std::shared_ptr<View>()> make;
    std::string label;
    std::optional<std::string> value;
    unsigned traits;
  };
  const Case cases[] = {
      {"a label its text", [] { return labelWith("可用余额 12580.50元"); }, "可用余额 12580.50元", "",
       T::staticText},
      {"a disabled label",
       [] {
         auto l = labelWith("已售罄");
         l->setEnabled(false);
         return l;
       },
       "已售罄", "", T::staticText | T::notEnabled},
      {"a button its title", [] { return buttonWith("登录"); }, "登录", "", T::button},
      {"a selected, disabled button",
       [] {
         auto b = buttonWith("已选");
         b->setSelected(true);
         b->setEnabled(false);
         return b;
       },
       "已选", "", T::button | T::selected | T::notEnabled},
      {"a switch its state",
       [] {
         auto s = Switch::create();
         // The state becomes the value: "1" for on, and "0" for the check box in the next case,
         // which is left unticked. A switch shows no words, so it needs the label set below.
         s->setOn(true);
         s->setAccessibilityLabel("自动投标");
         return s;
       },
       "自动投标", "1", T::button | T::toggleButton},
      {"a check box its title and state",
       [] {
         auto c = CheckBox::create();
         c->setTitleForState("同意协议", ControlState::normal);
         return c;
       },
       "同意协议", "0", T::button | T::toggleButton},
      {"a field its placeholder and text",
       [] {
         auto f = TextField::create();
         f->setPlaceholder("手机号");
         f->setText("13800000000");
         return f;
       },
       "手机号", "13800000000", T::textEntry},
      {"a secure field no value, whatever is set",
       [] {
         auto f = TextField::create();
         f->setPlaceholder("密码");
         // The flag has to win over both sources of a value set below, the field's text and the
         // explicit accessibility value. The result is an absent value, so the reader cannot even
         // tell whether the field is filled.
         f->setSecureTextEntry(true);
         f->setText("qinglan123");
         f->setAccessibilityValue("qinglan123");
         return f;
       },
       "密码", std::nullopt, T::textEntry | T::secureTextEntry},
      {"a named picture",
       [] {
         auto i = ImageView::create(Image::filled(Color::redColor(), {40, 40}));
         i->setAccessibilityLabel("头像");
         return i;
       },
       "头像", "", T::image},
      {"a segmented control its chosen segment",
       [] {
         auto s = SegmentedControl::create({"全部", "收入", "支出"});
         // Segments count from zero, so index 1 is the second title, and the reader hears the word
         // 收入 and not a position.
         s->setSelectedSegmentIndex(1);
         s->setAccessibilityLabel("类型");
         return s;
       },
       "类型", "收入", T::adjustable},
      {"a page control its page",
       [] {
         auto p = PageControl::create();
         // The current page is left at its start and is spoken counting from one: 第1页，共3页.
         p->setNumberOfPages(3);
         p->setAccessibilityLabel("广告");
         return p;
       },
       "广告", "第1页，共3页", T::adjustable},
      {"a page control nobody named",
       [] {
         // With no label set, the control falls back to the general name 页码, so it does not go
         // unnamed.
         auto p = PageControl::create();
         p->setNumberOfPages(2);
         return p;
       },
       "页码", "第1页，共2页", T::adjustable},
  };
  for (const auto& c : cases) {
    auto view = add(c.make(), Rect(20, 100, 200, 40));
    auto elements = driver().accessibilityElements();
    // The control is alone on the screen, so more than one element would mean that its inner parts
    // are read separately. The test stops here on a wrong count, as elements[0] may not exist.
    ASSERT_EQ(elements.size(), 1u) << c.what;
    EXPECT_EQ(elements[0].view, view) << c.what;
    EXPECT_EQ(elements[0].label, c.label) << c.what;
    EXPECT_EQ(elements[0].value, c.value) << c.what;
    // Compared as names, so a failure shows which traits differ and not two bit masks.
    EXPECT_EQ(accessibilityTraitNames(elements[0].traits), accessibilityTraitNames(c.traits)) << c.what;
    // The view lies directly in the root view, so its own frame can be compared with the element's
    // as it stands.
    EXPECT_EQ(elements[0].frame, view->frame()) << c.what;
    // Clears the screen, as the next case again expects a single element.
    view->removeFromSuperview();
  }
}

// The rows of the table of control kinds the test above leaves: each with its role, name, description,
// value and states, as a screen that sets nothing gets them.
TEST_F(AccessibilityTest, TheOtherKindsGiveWhatTheirRowOfTheTableSays) {
  // Unlike the table above, make places the control itself, because some kinds need a neighbour, a
  // parent view or a window of their own, and the view to check may be one the control built
  // inside.
  struct Case {
    const char* kind;
    // Puts the control on the screen and returns the view the reader should meet.
    std::function<std::shared_ptr<View>()> make;
    std::string label;
    std::string hint;
    std::optional<std::string> value;
    unsigned traits;
  };
  const Case cases[] = {
      {"text view, editable",
       [this]() -> std::shared_ptr<View> {
         auto v = TextView::create();
         v->setText("还款很快");
         v->setAccessibilityLabel("意见");
         return add(v, Rect(20, 100, 280, 80));
       },
       "意见", "", "还款很快", T::textEntry},
      {"text view, read-only",
       [this]() -> std::shared_ptr<View> {
         auto v = TextView::create();
         v->setText("协议全文");
         // Turning editing off keeps textEntry and adds notEnabled; the text is still given as the
         // value.
         v->setEditable(false);
         v->setAccessibilityLabel("协议");
         return add(v, Rect(20, 100, 280, 80));
       },
       "协议", "", "协议全文", T::textEntry | T::notEnabled},
      {"segmented, named by the label left of it",
       [this]() -> std::shared_ptr<View> {
         // The caption ends at x 70 and the control starts at 80 in the same row. Since the
         // control has no label of its own, this text becomes its name, while the chosen segment
         // stays its value.
         add(labelWith("性别"), Rect(10, 100, 60, 30));
         auto s = SegmentedControl::create({"女", "男"});
         s->setSelectedSegmentIndex(1);
         return add(s, Rect(80, 100, 200, 30));
       },
       "性别", "", "男", T::adjustable},
      {"tab, selected, with its badge",
       [this]() -> std::shared_ptr<View> {
         auto bar = add(TabBar::create(), Rect(0, 400, 320, TabBar::kHeight));
         std::vector<std::shared_ptr<TabBarItem>> items;
         for (const char* title : {"精选", "我"}) {
           items.push_back(std::make_shared<TabBarItem>());
           items.back()->setTitle(title);
         }
         items[1]->setBadgeValue("3");
         bar->setItems(items);
         bar->setSelectedIndex(1);
         // Forces the layout, so the views of the items are in place before the elements are
         // listed.
         bar->layoutIfNeeded();
         // The view wanted is the tab inside the bar, not the bar, so it is looked up by its
         // label. If it is missing, the nullptr below stops the test at ASSERT_TRUE.
         for (auto& e : driver().accessibilityElements())
           if (e.label == "我") return e.view;
         return nullptr;
       },
       "我", "", "3", T::button | T::tab | T::selected},
      {"table row that selects",
       [this]() -> std::shared_ptr<View> {
         auto table = add(TableView::create(), Rect(0, 100, 320, 200));
         auto cell = TableViewCell::create(TableViewCellStyle::value1, "row");
         cell->setFrame(Rect(0, 0, 320, 44));
         cell->textLabel()->setText("待收本息");
         cell->detailTextLabel()->setText("5,286.40元");
         // The cell goes straight into the table, with no data source. That is enough for it to be
         // read as a row: one element with both texts joined by a comma, and the button trait.
         table->addSubview(cell);
         return cell;
       },
       "待收本息, 5,286.40元", "", "", T::button},
      // Last: it shows a window of its own over the screen.
      {"back arrow",
       [this]() -> std::shared_ptr<View> {
         // The arrow exists because a second screen lies on this one, and it is named after the
         // screen it leads back to, so the title belongs here and the second screen needs none.
         auto first = ViewController::make<ViewController>();
         first->setTitle("我的账户");
         auto nav = NavigationController::create();
         nav->pushViewController(first, false);
         nav->pushViewController(ViewController::make<ViewController>(), false);
         showInWindow(nav);
         for (auto& e : driver().accessibilityElements())
           if (e.has(T::backButton)) return e.view;
         return nullptr;
       },
       "我的账户", "", "", T::button | T::backButton},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto view = c.make();
    ASSERT_TRUE(view);
    const auto elements = driver().accessibilityElements();
    // Searched by view and not by position, because some cases put more on the screen than the
    // control under test, such as its caption or a second tab.
    auto e =
        std::find_if(elements.begin(), elements.end(), [&](const auto& one) { return one.view == view; });
    ASSERT_NE(e, elements.end()) << ::testing::PrintToString(labels());
    EXPECT_EQ(e->label, c.label);
    EXPECT_EQ(e->hint, c.hint);
    EXPECT_EQ(e->value, c.value);
    EXPECT_EQ(accessibilityTraitNames(e->traits), accessibilityTraitNames(c.traits));
    // Walks a copy of the list, because removeFromSuperview() changes the original during the
    // loop.
    for (auto& sub : std::vector<std::shared_ptr<View>>(content()->subviews())) sub->removeFromSuperview();
  }
}

TEST_F(AccessibilityTest, AFieldIsNamedByTheLabelBesideItAndItsEyeIsReadAfterIt) {
  add(labelWith("金额"), Rect(10, 100, 60, 40));
  auto field = add(TextField::create(), Rect(80, 100, 200, 40));
  field->setPlaceholder("请输入金额");
  auto eye = Button::create(Rect(170, 10, 20, 20));
  eye->setAccessibilityLabel("显示密码");
  // The eye lies inside the field and in the field's coordinates, yet it has to be an element of
  // its own, since the reader must be able to press it apart from the field.
  field->addSubview(eye);
  auto elements = driver().accessibilityElements();
  // Caption, field and eye. The caption is still read by itself and also names the field, ahead of
  // the placeholder 请输入金额.
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[1].label, "金额");
  EXPECT_EQ(elements[1].view, field);
  EXPECT_EQ(elements[2].label, "显示密码");
  EXPECT_TRUE(elements[2].has(T::button));
}

// A form's field says its unit, shown beside it, and its placeholder (a minimum amount), which the picture
// shows and the reader would otherwise never hear; an explicit hint wins.
TEST_F(AccessibilityTest, AFieldsUnitAndPlaceholderAreItsDescription) {
  // The first four members set up the row; label and description are what the field should then
  // say. An empty hint means that none is set.
  struct Case {
    const char* caption;
    const char* unit;
    const char* placeholder;
    const char* hint;
    const char* label;
    const char* description;
  };
  // 万 is spoken in full as 万元, while 月 and 元 stay as they are. The placeholder follows the unit
  // after a comma, unless it already serves as the name: 手机号 has no caption, so it becomes the
  // label and the description stays empty. An explicit hint replaces both parts.
  const Case cases[] = {
      {"借款金额", "万", "请输入借款金额", "", "借款金额", "单位：万元，请输入借款金额"},
      {"借款期限", "月", "", "", "借款期限", "单位：月"},
      {"投资金额", "元", "起投金额100元", "", "投资金额", "单位：元，起投金额100元"},
      {"", "", "手机号", "", "手机号", ""},
      {"金额", "", "请输入金额", "", "金额", "请输入金额"},
      {"充值金额", "元", "请输入金额", "单位：元", "充值金额", "单位：元"},
      // A label right of the field that is no unit is not one.
      {"姓名", "张三", "", "", "姓名", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption + std::string("|") + c.unit);
    // One container holds the row: caption from x 10 to 80, field from 90 to 280, unit from 285 to
    // 315, so each label is close beside the field.
    auto row = add(View::create(), Rect(0, 100, 320, 44));
    auto caption = labelWith(c.caption);
    caption->setFrame(Rect(10, 0, 70, 44));
    row->addSubview(caption);
    auto field = TextField::create(Rect(90, 0, 190, 44));
    field->setPlaceholder(c.placeholder);
    // Tests for a non-empty string. The other cases leave the hint untouched, so the field has to
    // work out its own description.
    if (*c.hint) field->setAccessibilityHint(c.hint);
    row->addSubview(field);
    auto unit = labelWith(c.unit);
    unit->setFrame(Rect(285, 0, 30, 44));
    row->addSubview(unit);
    const auto elements = driver().accessibilityElements();
    auto e =
        std::find_if(elements.begin(), elements.end(), [&](const auto& one) { return one.view == field; });
    ASSERT_NE(e, elements.end()) << ::testing::PrintToString(labels());
    EXPECT_EQ(e->label, c.label);
    EXPECT_EQ(e->hint, c.description);
    row->removeFromSuperview();
  }
}

// Rows top to bottom, a row left to right; hidden, transparent, off-screen and hidden-from-the-reader
// views are passed over, with all they hold.
TEST_F(AccessibilityTest, ReadingOrderFollowsTheScreenAndPassesOverWhatIsNotSeen) {
  // This label spans y 80 to 110 and the next one 85 to 105. They overlap and count as one row, so
  // x decides and 左上 is read first although its top edge is lower.
  add(labelWith("右上"), Rect(200, 80, 100, 30));
  add(labelWith("左上"), Rect(10, 85, 100, 20));
  add(labelWith("下面"), Rect(10, 300, 100, 30));
  // The box has nothing to say and is no element itself. Its label lands at y 160 on the screen
  // and is read between the top row and 下面.
  auto box = add(View::create(), Rect(0, 150, 320, 100));
  auto inBox = labelWith("框里");
  inBox->setFrame(Rect(10, 10, 100, 30));
  box->addSubview(inBox);
  add(labelWith("隐藏"), Rect(10, 400, 100, 30))->setHidden(true);
  add(labelWith("透明"), Rect(10, 440, 100, 30))->setAlpha(0);
  add(labelWith("屏外"), Rect(10, 900, 100, 30));
  add(labelWith("装饰"), Rect(10, 480, 100, 30))->setAccessibilityElementsHidden(true);
  auto clipped = add(View::create(), Rect(0, 520, 320, 20));
  // The box is 20 high and the label inside starts at y 30, so with clipping on nothing of it
  // shows. Without this line it would be drawn below its parent.
  clipped->setClipsToBounds(true);
  auto below = labelWith("裁掉");
  below->setFrame(Rect(0, 30, 100, 20));
  clipped->addSubview(below);
  EXPECT_EQ(labels(), (std::vector<std::string>{"左上", "右上", "框里", "下面"}));

  // A container's own order wins.
  auto second = labelWith("第二");
  auto first = labelWith("第一");
  second->setFrame(Rect(10, 0, 50, 20));
  first->setFrame(Rect(10, 50, 50, 20));
  box->addSubview(second);
  box->addSubview(first);
  // By position second would come first, at y 0 against 50, but the given order holds. 框里 is not
  // in the list and is no longer read, although it is still on the screen. The pointers are weak,
  // so the list does not keep the views alive.
  box->setAccessibilityElements(std::vector<std::weak_ptr<View>>{first, second});
  EXPECT_EQ(labels(), (std::vector<std::string>{"左上", "右上", "第一", "第二", "下面"}));
}

TEST_F(AccessibilityTest, ARowWithoutControlsIsOneElementSayingAllItShows) {
  auto cell = TableViewCell::create(TableViewCellStyle::value1, "row");
  cell->setFrame(Rect(0, 100, 320, 44));
  cell->textLabel()->setText("可用余额");
  cell->detailTextLabel()->setText("12580.50元");
  content()->addSubview(cell);
  auto elements = driver().accessibilityElements();
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(elements[0].view, cell);
  // The cell is the element: its two labels are joined with ", " and neither is read by itself.
  EXPECT_EQ(elements[0].label, "可用余额, 12580.50元");

  auto withButton = TableViewCell::create(TableViewCellStyle::defaultStyle, "row");
  withButton->setFrame(Rect(0, 200, 320, 44));
  withButton->textLabel()->setText("青岚季盈");
  auto invest = buttonWith("投资");
  invest->setFrame(Rect(240, 5, 60, 34));
  // A button inside changes the rule: the row is opened up, and its text and the button are read
  // separately, because one joined element would leave 投资 out of reach.
  withButton->contentView()->addSubview(invest);
  content()->addSubview(withButton);
  EXPECT_EQ(labels(), (std::vector<std::string>{"可用余额, 12580.50元", "青岚季盈", "投资"}));
}

// A figure read with its caption is read as both are when the reader asks: the screen changes the figure
// or the caption and sets nothing for the reader.
TEST_F(AccessibilityTest, AFigureIsReadWithItsCaptionAndUnitAsTheyShowNow) {
  auto caption = add(labelWith("预期收益"), Rect(15, 125, 90, 12));
  // The figure already says this caption, so leaving the label in the list would have it read
  // twice.
  caption->setIsAccessibilityElement(false);
  // Starts without text. A figure with nothing to show is read as its caption alone, with no unit
  // after it.
  auto figure = add(labelWith(""), Rect(25, 151, 100, 16));
  figure->readWithCaption(caption, "元");
  auto rate = add(labelWith("12.00"), Rect(15, 200, 90, 12));
  // This caption is a plain string and stays as given, whereas the one above is a label whose text
  // is looked up at each reading.
  rate->readWithCaption("年化收益率", "%");
  // Figures shown after a caption of their own, which the reader says in other words.
  auto open = add(labelWith("可投金额:50000"), Rect(15, 230, 200, 12));
  // The third argument is the prefix that the label itself shows. It is cut off before joining:
  // 可投金额:50000 leaves 50000, which is read as 可投金额 50000元.
  open->readWithCaption("可投金额", "元", "可投金额:");
  auto header = add(labelWith(""), Rect(15, 260, 200, 40));
  header->readWithCaption("年化收益率", "%", "年化");
  using Said = std::vector<std::string>;
  // The steps build on one another and must run in this order. Each changes one thing at most, and
  // the list beside it is the whole screen afterwards. A unit goes only to a number: 已售罄 is read
  // without %, and 13.00 becomes 13.00%.
  const std::pair<std::function<void()>, Said> steps[] = {
      {[] {}, Said{"预期收益", "年化收益率 12.00%", "可投金额 50000元", "年化收益率"}},
      {[&] { figure->setText("9.863014"); },
       Said{"预期收益 9.863014元", "年化收益率 12.00%", "可投金额 50000元", "年化收益率"}},
      {[&] { figure->setText("1009.86"); },
       Said{"预期收益 1009.86元", "年化收益率 12.00%", "可投金额 50000元", "年化收益率"}},
      {[&] { caption->setText("合计本息"); },
       Said{"合计本息 1009.86元", "年化收益率 12.00%", "可投金额 50000元", "年化收益率"}},
      {[&] { rate->setText("已售罄"); },
       Said{"合计本息 1009.86元", "年化收益率 已售罄", "可投金额 50000元", "年化收益率"}},
      {[&] { open->setText("可投金额:42000"); },
       Said{"合计本息 1009.86元", "年化收益率 已售罄", "可投金额 42000元", "年化收益率"}},
      {[&] { header->setAttributedText(AttributedString("年化13.00")); },
       Said{"合计本息 1009.86元", "年化收益率 已售罄", "可投金额 42000元", "年化收益率 13.00%"}},
      // Where the label shows no caption of its own, its text is the figure whole.
      {[&] { open->setText("42000"); },
       Said{"合计本息 1009.86元", "年化收益率 已售罄", "可投金额 42000元", "年化收益率 13.00%"}},
      // A caption gone leaves the figure with its unit.
      {[&] {
         // Drops the parent's reference to the caption, and the next line drops the test's own, so
         // nothing in the test owns the label any longer.
         caption->removeFromSuperview();
         caption.reset();
       },
       Said{"1009.86元", "年化收益率 已售罄", "可投金额 42000元", "年化收益率 13.00%"}},
  };
  for (const auto& [step, said] : steps) {
    step();
    EXPECT_EQ(labels(), said);
  }
}

// A view's own setters tell a reader's bridge what changed of it, once a change, and only a change.
TEST(AccessibilityChanged, TheViewsOwnSettersTellTheObserverOfARealChange) {
  auto label = Label::create();
  label->setText("年化率");
  label->setAccessibilityLabel("年化收益率");
  label->setAccessibilityHint("单位：元");
  std::vector<const View*> told;
  // There is one observer for all views, and it writes to a local vector, so it must be taken off
  // before the test ends. A change in a later test would otherwise write to a dead object.
  View::observeAccessibility([&](View& view) { told.push_back(&view); });
  struct Case {
    const char* what;
    std::function<void()> change;
    bool told;
  };
  // The cases run in order on one label, and each "same" case repeats what the case before it set.
  // A colour is not spoken, so it stays silent as well.
  const Case cases[] = {
      {"a new text", [&] { label->setText("12.00"); }, true},
      {"new attributed text", [&] { label->setAttributedText(AttributedString("13.00")); }, true},
      {"a new label", [&] { label->setAccessibilityLabel("合计本息"); }, true},
      {"the same label", [&] { label->setAccessibilityLabel("合计本息"); }, false},
      {"a new value", [&] { label->setAccessibilityValue("1"); }, true},
      {"the same value", [&] { label->setAccessibilityValue("1"); }, false},
      {"a new hint", [&] { label->setAccessibilityHint("单位：万元"); }, true},
      {"the same hint", [&] { label->setAccessibilityHint("单位：万元"); }, false},
      {"new traits", [&] { label->setAccessibilityTraits(AccessibilityTrait::header); }, true},
      {"a colour", [&] { label->setTextColor(Color::redColor()); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    told.clear();
    c.change();
    // Comparing the whole list also checks the count: two reports for one change would fail.
    EXPECT_EQ(told, c.told ? std::vector<const View*>{label.get()} : std::vector<const View*>{});
  }
  // The last case, a colour, left told empty, so the check after the next change starts from
  // nothing.
  View::observeAccessibility(nullptr);
  label->setText("14.00");
  EXPECT_TRUE(told.empty()) << "no observer, no one told";
}

// A figure's name holds its caption's text: a change of the caption alone tells the figure's reader too,
// every figure read with it, and none that took another caption since or whose caption is only a text.
TEST(AccessibilityChanged, ACaptionsChangeTellsTheFiguresReadWithIt) {
  auto caption = Label::create();
  caption->setText("预期收益");
  auto figure = Label::create();
  auto total = Label::create();
  auto moved = Label::create();
  auto given = Label::create();
  // Holds raw pointers for comparing identity. They are not dereferenced, so entries may outlive
  // their views.
  std::vector<const View*> told;
  View::observeAccessibility([&](View& view) { told.push_back(&view); });
  figure->readWithCaption(caption, "元");
  // Taking the same caption again reports the figure again, but must not enter it twice with the
  // caption: a later change of the caption tells it once.
  figure->readWithCaption(caption, "元");
  total->readWithCaption(caption, "元");
  moved->readWithCaption(caption, "元");
  // Switching to another caption has to end the tie to the first one, so moved is missing from the
  // list after the next change of caption.
  moved->readWithCaption(total, "元");
  given->readWithCaption("预期收益", "元");
  EXPECT_EQ(told, (std::vector<const View*>{figure.get(), figure.get(), total.get(), moved.get(), moved.get(),
                                            given.get()}))
      << "taking a caption changes the name";
  told.clear();
  caption->setText("合计本息");
  // The label that changed is told first, then its figures in the order in which they took it.
  EXPECT_EQ(told, (std::vector<const View*>{caption.get(), figure.get(), total.get()}));
  told.clear();
  // Destroys a label that still reads caption. The next change has to skip it and not reach a dead
  // view.
  total.reset();
  caption->setAttributedText(AttributedString("到期收益"));
  EXPECT_EQ(told, (std::vector<const View*>{caption.get(), figure.get()})) << "a figure gone is told nothing";
  View::observeAccessibility(nullptr);
}

TEST(SpokenPairs, EachCaptionComesBeforeItsValueAndANumberTakesItsUnit) {
  struct Case {
    std::vector<SpokenPair> pairs;
    std::string said;
  };
  // A unit is added only to a number that does not already end in it: 12.00 and 12.00% both give
  // 12.00%, and 已还款 takes no 元. An empty value leaves the caption alone, an empty caption leaves
  // the value alone, and a pair with neither is dropped together with its comma.
  const Case cases[] = {
      {{{"待收本息", "5,286.40", "元"}, {"转让价", "5,120.00", "元"}},
       "待收本息 5,286.40元, 转让价 5,120.00元"},
      {{{"年化收益率", "12.00%", "%"}}, "年化收益率 12.00%"},
      {{{"年化收益率", "12.00", "%"}}, "年化收益率 12.00%"},
      {{{"还款日期", "已还款", "元"}}, "还款日期 已还款"},
      {{{"剩余金额", "", "元"}, {"", "青岚季盈", ""}}, "剩余金额, 青岚季盈"},
      {{{"", "", "元"}, {"投资期限", "3 个月", ""}}, "投资期限 3 个月"},
  };
  for (const auto& c : cases) EXPECT_EQ(spokenPairs(c.pairs), c.said);
}

TEST_F(AccessibilityTest, WhileAnAlertStandsOnlyItIsReadAndEscapeAnswersItsCancelButton) {
  // This button lies on the screen under the alert. It has to leave the list while the alert is up
  // and come back when it closes.
  add(buttonWith("登录"), Rect(20, 300, 280, 44));
  struct Heard : AlertViewDelegate {
    void alertViewClickedButtonAtIndex(AlertView&, int index) override { clicked.push_back(index); }
    std::vector<int> clicked;
  };
  auto heard = std::make_shared<Heard>();
  auto alert = AlertView::create("提示", "网络不给力", heard, "取消", {"重试"});
  alert->show();
  driver().runUntilIdle();
  EXPECT_EQ(labels(), (std::vector<std::string>{"提示", "网络不给力", "取消", "重试"}));
  // Escape acts as a click on the cancel button, so the delegate hears index 0 as if 取消 had been
  // pressed.
  EXPECT_TRUE(driver().pressKey(KeyboardFocus::Key::escape));
  // Moves the test clock on so that the alert has gone before the screen below is read again.
  driver().advance(1);
  EXPECT_EQ(heard->clicked, std::vector<int>{0});
  EXPECT_EQ(labels(), std::vector<std::string>{"登录"});
}

// A request in flight is a busy state, said by no words; a message the overlay shows is a notice.
TEST_F(AccessibilityTest, ARequestInFlightIsBusyAndOnlyAMessageIsANotice) {
  // A lambda, so that each check looks at the windows as they are then and not at a list taken
  // once at the start.
  const auto windows = [] { return accessibilityWindows(); };
  EXPECT_FALSE(accessibilityBusy(windows()));
  EXPECT_EQ(accessibilityNotice(), "");
  ProgressHUD::showHUDAddedToAnimated(content(), false);
  EXPECT_TRUE(accessibilityBusy(windows()));
  ProgressHUD::hideHUDForViewAnimated(content(), false);
  driver().advance(ProgressHUD::kAnimationDuration);
  EXPECT_FALSE(accessibilityBusy(windows()));
  MessageHUD::showWithStatus("加载中...");
  EXPECT_TRUE(accessibilityBusy(windows()));
  EXPECT_EQ(accessibilityNotice(), "") << "the spinning overlay says nothing";
  // The error takes the place of the spinner: the overlay stops counting as busy, and its text
  // becomes the notice.
  MessageHUD::showErrorWithStatus("余额不足");
  EXPECT_FALSE(accessibilityBusy(windows()));
  EXPECT_EQ(accessibilityNotice(), "余额不足");
  MessageHUD::dismiss();
  // Moves the clock on before checking, so that the overlay has had time to go away.
  driver().advance(5);
  EXPECT_EQ(accessibilityNotice(), "");
  EXPECT_FALSE(accessibilityBusy(windows()));
}

TEST_F(AccessibilityTest, ActivatingAndAdjustingActAsAFingerWould) {
  int taps = 0;
  auto button = add(buttonWith("立即投资"), Rect(20, 300, 280, 44));
  button->addAction([&](Control&) { ++taps; }, ControlEvents::touchUpInside);
  auto segments = add(SegmentedControl::create({"全部", "收入", "支出"}), Rect(10, 100, 300, 30));
  segments->setAccessibilityLabel("类型");
  // Switches off 收入, the middle segment, so a step from either side has to jump across it.
  segments->setEnabledForSegmentAtIndex(false, 1);
  std::vector<int> chosen;
  segments->addAction(
      [&](Control& c) { chosen.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); },
      ControlEvents::valueChanged);
  // Finds the element by its label and has to fire the same touchUpInside action as a tap.
  EXPECT_TRUE(driver().activate("立即投资"));
  EXPECT_EQ(taps, 1);
  // No segment is chosen yet, so the first step up lands on 0. The second skips 1 and lands on 2,
  // the third has nowhere to go and sends no valueChanged, and the step down skips 1 again and
  // lands on 0. That makes chosen 0, 2, 0.
  EXPECT_TRUE(driver().adjust("类型", true));
  EXPECT_TRUE(driver().adjust("类型", true)) << "the disabled segment is passed over";
  EXPECT_FALSE(driver().adjust("类型", true)) << "past the last segment";
  EXPECT_TRUE(driver().adjust("类型", false));
  EXPECT_EQ(chosen, (std::vector<int>{0, 2, 0}));
  EXPECT_EQ(driver().accessibilityElement("类型")->value, "全部");

  button->setEnabled(false);
  // A disabled button stays in the list, so the lookup still finds it, but activating it is
  // refused and taps stays at 1.
  EXPECT_FALSE(ui::accessibilityActivate(*driver().accessibilityElement("立即投资")));
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace ui
