/*
 * Builds a form with two tabs, personal and enterprise, and submits the one that is showing.
 * viewDidLoad styles the navigation bar, then createUI makes the tab buttons, both panels and the
 * submit button. The panels occupy the same place, and selectTab shows one and hides the other;
 * that hidden flag is the sole record of the current tab, which tijiao reads back through
 * isPersonalTab. The number of guarantors is kept separately in selectedCount_, set by clikes.
 * Text typed on the hidden tab stays in its fields but is left out of the request.
 */
#include "borrow/GuaranteeViewController.h"

#include "invest/InvestCommon.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"

namespace {

// A label's position is its toggle's tag, and tijiao sends that position plus one. "多个人" therefore
// goes out as "3", whatever number above two is meant.
constexpr const char* kCounts[] = {"1个人", "2个人", "多个人"};
constexpr const char* kDescribeHint = "请详细描述每个担保人的情况";

ui::Color formRed() {
  return ui::Color::rgb255(0xFF, 0x5B, 0x57);
}

ui::Color toggleRed() {
  return ui::Color::rgb255(0xBF, 0x2E, 0x2E);
}

std::shared_ptr<ui::Label> captionLabel(const ui::Rect& frame, const std::string& text) {
  auto label = ui::Label::create(frame);
  label->setFont(ui::Font::systemFontOfSize(14));
  label->setText(text);
  return label;
}

std::shared_ptr<ui::TextField> enterpriseField(const ui::Rect& frame, const std::string& placeholder) {
  auto field = ui::TextField::create(frame);
  field->setPlaceholder(placeholder);
  field->setFont(ui::Font::systemFontOfSize(12));
  field->layer().setBorderWidth(0.5);
  field->layer().setBorderColor(ui::Color::rgb255(0xC8, 0xC8, 0xC8));
  return field;
}

std::shared_ptr<PlaceholderTextView> describeView(const ui::Rect& frame) {
  auto view = PlaceholderTextView::create(frame);
  view->setPlaceholder(kDescribeHint);
  view->setFont(ui::Font::systemFontOfSize(12));
  view->layer().setBorderWidth(0.5);
  view->layer().setBorderColor(ui::Color::lightGrayColor());
  return view;
}

bool isEmpty(const std::shared_ptr<ui::TextField>& field) {
  return field->text().empty();
}

}  // namespace

std::shared_ptr<GuaranteeViewController> GuaranteeViewController::create() {
  return ui::ViewController::make<GuaranteeViewController>();
}

void GuaranteeViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::rgb255(0xF2, 0xEF, 0xEB));
  initNVC();
  createUI();
}

void GuaranteeViewController::initNVC() {
  setTitle(kTitle);
  // Without a navigation controller the bar styling is skipped, while the title and the back item
  // are still set.
  if (auto navigation = navigationController()) {
    auto bar = navigation->navigationBar();
    bar->setTranslucent(false);
    bar->setBarStyle(ui::BarStyle::black);
    bar->setBarTintColor(formRed());
    ui::TextAttributes title;
    title.font = ui::Font::systemFontOfSize(19);
    title.color = ui::Color::whiteColor();
    bar->setTitleTextAttributes(title);
  }
  auto self = sharedFromThisAs<GuaranteeViewController>();
  auto backItem = backArrowItem(ui::BarButtonItem::targetAction(self, &GuaranteeViewController::back));
  navigationItem()->setLeftBarButtonItem(backItem);
}

void GuaranteeViewController::createUI() {
  auto self = sharedFromThisAs<GuaranteeViewController>();
  const ui::Rect bounds = view()->bounds();

  // Added before everything else so that it lies underneath and receives the taps no other control
  // takes.
  background_ = std::make_shared<ui::Control>(bounds);
  background_->addTarget(self, &GuaranteeViewController::controlAction, ui::ControlEvents::touchUpInside);
  view()->addSubview(background_);

  // Makes one tab button. clike tells the tabs apart by the tag, and the pictures for the normal
  // and selected states let selectTab change the look with setSelected alone.
  const auto tabButton = [&](const ui::Rect& frame, int tag, const char* name, const char* selected,
                             const char* unselected) {
    auto button = ui::Button::create(frame);
    button->setTag(tag);
    button->setIsChoice(true);
    button->setAdjustsImageWhenHighlighted(false);
    button->setImageForState(ui::Image::named(unselected), ui::ControlState::normal);
    button->setImageForState(ui::Image::named(selected), ui::ControlState::selected);
    button->setAccessibilityLabel(name);
    button->addTarget(self, &GuaranteeViewController::clike, ui::ControlEvents::touchUpInside);
    view()->addSubview(button);
    return button;
  };
  PersonalGuaranteeButton_ = tabButton(InvestCommon::scaledRect(0, 0, 160, 45), 0, "个人", "个人", "个人黑");
  EnterpriseGuarantee_ = tabButton(InvestCommon::scaledRect(160, 0, 160, 45), 1, "企业", "企业", "企业黑");
  auto divider =
      ui::ImageView::create(ui::Rect(bounds.width() / 2, InvestCommon::scaledRect(0, 15, 0, 0).y(), 1, 15));
  divider->setImage(ui::Image::named("线"));
  view()->addSubview(divider);

  createPersonalPanel();
  createEnterprisePanel();
  // Must follow both panel builders, because selectTab dereferences both tab buttons and both
  // panels. It also hides the enterprise panel, which was added later and would otherwise cover
  // the personal one.
  selectTab(true);

  const double screenHeight = ui::Screen::main().bounds().height();
  // Measured from the screen's height and not the view's: on a screen 568 high the button runs
  // from 454 to 504, which leaves 64 points beneath it.
  submitButton_ = ui::Button::create(ui::Rect(0, screenHeight - 114, bounds.width(), 50));
  submitButton_->setBackgroundColor(formRed());
  submitButton_->setTitleForState(kSubmit, ui::ControlState::normal);
  submitButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  submitButton_->addTarget(self, &GuaranteeViewController::tijiao, ui::ControlEvents::touchUpInside);
  view()->addSubview(submitButton_);
}

void GuaranteeViewController::createPersonalPanel() {
  auto self = sharedFromThisAs<GuaranteeViewController>();
  PersonalGuaranteeView_ = ui::View::create(InvestCommon::scaledRect(0, 45, 320, 190));
  PersonalGuaranteeView_->setBackgroundColor(ui::Color::whiteColor());
  PersonalGuaranteeView_->addSubview(captionLabel(InvestCommon::scaledRect(15, 15, 100, 30), "担保人数"));
  // Neighbours overlap by one unscaled point, as 125 + 60 = 185 while the next starts at 184, so
  // their one-point borders fall together instead of forming a double line.
  const ui::Rect toggles[] = {InvestCommon::scaledRect(125, 15, 60, 30),
                              InvestCommon::scaledRect(184, 15, 61, 30),
                              InvestCommon::scaledRect(244, 15, 61, 30)};
  for (int k = 0; k < 3; ++k) {
    auto button = ui::Button::create(toggles[k]);
    button->setTag(k);
    button->setIsChoice(true);
    button->setTitleForState(kCounts[k], ui::ControlState::normal);
    button->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
    button->layer().setBorderWidth(1);
    button->layer().setBorderColor(toggleRed());
    button->addTarget(self, &GuaranteeViewController::clikes, ui::ControlEvents::touchUpInside);
    PersonalGuaranteeView_->addSubview(button);
    countButtons_[static_cast<std::size_t>(k)] = button;
  }
  // Preselects one guarantor. This has to wait until the loop has filled countButtons_, since
  // clikes walks the whole array and dereferences each entry.
  clikes(*countButtons_[0]);
  PersonalGuaranteeView_->addSubview(captionLabel(InvestCommon::scaledRect(15, 55, 100, 30), "担保能力描述"));
  GuaranteeAbilityToDescribe_ = describeView(InvestCommon::scaledRect(125, 55, 180, 120));
  // The controller owns the text view, so the view gets a weak pointer back to avoid an ownership
  // cycle.
  GuaranteeAbilityToDescribe_->setDelegate(std::weak_ptr<ui::TextViewDelegate>(self));
  PersonalGuaranteeView_->addSubview(GuaranteeAbilityToDescribe_);
  view()->addSubview(PersonalGuaranteeView_);
}

void GuaranteeViewController::createEnterprisePanel() {
  auto self = sharedFromThisAs<GuaranteeViewController>();
  EnterpriseGuaranteeView_ = ui::View::create(InvestCommon::scaledRect(0, 45, 320, 300));
  EnterpriseGuaranteeView_->setBackgroundColor(ui::Color::whiteColor());
  const char* captions[] = {"企业名称", "联系方式", "法人代表", "企业基本情况"};
  // These offsets repeat the y values of the three fields and the description box below; moving a
  // row means changing both places.
  const double captionY[] = {15, 60, 100, 140};
  for (int k = 0; k < 4; ++k) {
    EnterpriseGuaranteeView_->addSubview(
        captionLabel(InvestCommon::scaledRect(15, captionY[k], 105, 30), captions[k]));
  }
  AnEnterpriseName_ = enterpriseField(InvestCommon::scaledRect(125, 15, 180, 30), "请输入企业的名称");
  contact_ = enterpriseField(InvestCommon::scaledRect(125, 60, 180, 30), "请输入企业的联系方式");
  Legalrepresentative_ = enterpriseField(InvestCommon::scaledRect(125, 100, 180, 30), "请填写法人代表的姓名");
  for (const auto& field : {AnEnterpriseName_, contact_, Legalrepresentative_}) {
    field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
    EnterpriseGuaranteeView_->addSubview(field);
  }
  EnterpriseBasicSituation_ = describeView(InvestCommon::scaledRect(125, 140, 180, 120));
  EnterpriseBasicSituation_->setDelegate(std::weak_ptr<ui::TextViewDelegate>(self));
  EnterpriseGuaranteeView_->addSubview(EnterpriseBasicSituation_);
  view()->addSubview(EnterpriseGuaranteeView_);
}

// Hiding the panel does more than change the display: isPersonalTab reads this flag, so it also
// decides which fields tijiao checks and sends.
void GuaranteeViewController::selectTab(bool personal) {
  PersonalGuaranteeButton_->setSelected(personal);
  EnterpriseGuarantee_->setSelected(!personal);
  PersonalGuaranteeView_->setHidden(!personal);
  EnterpriseGuaranteeView_->setHidden(personal);
}

void GuaranteeViewController::clike(ui::Button& sender) {
  if (sender.tag() == 0) selectTab(true);
  if (sender.tag() == 1) selectTab(false);
}

// Makes the three toggles act as one choice by repainting all of them at every tap. The sender has
// to be one of countButtons_; any other button would clear the highlight and leave selectedCount_
// at its old value.
void GuaranteeViewController::clikes(ui::Button& sender) {
  for (const auto& button : countButtons_) {
    const bool selected = button.get() == &sender;
    button->setSelected(selected);
    button->setBackgroundColor(selected ? toggleRed() : ui::Color::whiteColor());
    // The same colour is set for the normal and the selected state, so the title depends on this
    // call and not on which state the button draws.
    button->setTitleColorForState(selected ? ui::Color::whiteColor() : ui::Color::rgb255(0x99, 0x99, 0x99),
                                  ui::ControlState::normal);
    button->setTitleColorForState(selected ? ui::Color::whiteColor() : ui::Color::rgb255(0x99, 0x99, 0x99),
                                  ui::ControlState::selected);
    if (selected) selectedCount_ = sender.tag();
  }
}

void GuaranteeViewController::controlAction() {
  for (const auto& field : {AnEnterpriseName_, contact_, Legalrepresentative_}) field->resignFirstResponder();
}

void GuaranteeViewController::back() {
  popForm();
}

// Gathers the shared parameters under code "0", this form's place in the step-2 guarantee list,
// then adds the fields of the visible tab. A failed check returns before sendApplication, so the
// parameters collected so far are simply dropped.
void GuaranteeViewController::tijiao() {
  if (!mayStartSubmission()) return;
  Params parameters = commonParameters("0");
  if (!isPersonalTab()) {
    // Listed in the order of the fields on screen, from the top down.
    if (!passesChecks({{isEmpty(AnEnterpriseName_), "请输入企业名称"},
                       {isEmpty(contact_), "请输入企业的联系方式"},
                       {isEmpty(Legalrepresentative_), "请输入法人代表的姓名"},
                       {EnterpriseBasicSituation_->text().empty(), "请描述每个担保人的情况"}}))
      return;
    parameters["g_personaltype"] = "1";
    parameters["g_enterprise"] = AnEnterpriseName_->text();
    parameters["g_enterprise_phone"] = contact_->text();
    parameters["g_enterprise_admin"] = Legalrepresentative_->text();
    parameters["g_enterprise_describe"] = EnterpriseBasicSituation_->text();
  } else {
    // The description is the one thing to check here, because the count has had a valid value
    // since the panel was built.
    if (GuaranteeAbilityToDescribe_->text().empty()) {
      ui::MessageHUD::showErrorWithStatus("请输入个人担保的资料");
      return;
    }
    parameters["g_personaltype"] = "0";
    parameters["g_user_describe"] = GuaranteeAbilityToDescribe_->text();
    // Turns the zero-based tag into a count: choosing "2个人" stores 1 and sends "2".
    parameters["g_user_count"] = std::to_string(selectedCount_ + 1);
  }
  sendApplication(parameters);
}
