/*
 * Builds a two-row form by hand and passes what is typed in it to a new escrow-account page.
 * viewDidLoad makes the views and wires the taps to the other three methods. It also fills nameTF_
 * and IDTF_, which openAction reads, so openAction needs a loaded view. The layout runs downwards,
 * with each part placed from the bottom edge of the one before.
 */
#include "account/UserIDViewController.h"

#include "account/WebBankViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"

namespace {

std::shared_ptr<ui::TextField> makeField(const ui::Rect& frame) {
  auto field = ui::TextField::create(frame);
  field->layer().setBorderWidth(2);
  field->layer().setBorderColor(ui::Color::lightGrayColor());
  field->layer().setCornerRadius(3);
  return field;
}

}  // namespace

void UserIDViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = sharedFromThisAs<UserIDViewController>();
  setTitle("实名认证");
  view()->setBackgroundColor(ui::Color::whiteColor());
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18));
  }
  auto back = backArrowItem(ui::BarButtonItem::targetAction(self, &UserIDViewController::butClick),
                            ui::BarButtonItem::Style::done);
  back->setTag(1);
  navigationItem()->setLeftBarButtonItem(back);

  const double width = view()->bounds().width();
  // A button as large as the view catches taps beside the fields and ends editing. It has to be
  // added first: later subviews lie above it, and added last it would take the taps meant for
  // them.
  auto control = ui::Button::create(view()->bounds());
  control->addTarget(self, &UserIDViewController::ControlAction, ui::ControlEvents::touchUpInside);
  view()->addSubview(control);

  const auto addRow = [&](const char* caption, double top) {
    auto label = ui::Label::create(ui::Rect(40, top, 100, 30));
    label->setText(caption);
    view()->addSubview(label);
    // The field starts 10 points after the caption and stops 20 short of the right edge: with a
    // width of 320 the caption ends at 140, so the field runs from 150 to 300.
    auto field =
        makeField(ui::Rect(label->frame().maxX() + 10, top, width - 20 - (label->frame().maxX() + 10), 30));
    view()->addSubview(field);
    return field;
  };
  nameTF_ = addRow("真实姓名:", 100);
  IDTF_ = addRow("身份证号:", nameTF_->frame().maxY());

  auto open = ui::Button::create(ui::Rect(20, IDTF_->frame().maxY() + 10, width - 40, 40));
  open->setBackgroundColor(ui::Color::orangeColor());
  open->setTitleForState("开通资金托管账户", ui::ControlState::normal);
  open->setTitleColorForState(ui::Color::systemBlue(), ui::ControlState::normal);
  open->addTarget(self, &UserIDViewController::openAction, ui::ControlEvents::touchUpInside);
  view()->addSubview(open);
}

void UserIDViewController::openAction() {
  auto bank = WebBankViewController::create();
  bank->setName(nameTF_->text());
  bank->setIDCard(IDTF_->text());
  // A navigation controller of its own gives the page a bar for its title and back item.
  presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(bank), true);
}

void UserIDViewController::butClick() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void UserIDViewController::ControlAction() {
  view()->endEditing(true);
}
