/*
 * Builds a fixed notice page once, when the view loads: picture, headline, caption, expected time
 * and hotline, stacked from top to bottom. Each frame starts from the lower edge of the element
 * above it, so the elements must be created in that order, and changing one height moves
 * everything below it. Nothing is laid out again later, so the sizes stay those of the screen at
 * load time. The one action on the page hands the hotline to the system as a telephone address.
 */
#include "shell/SystemMaintenanceViewController.h"

#include <string>

#include "platform/base/BuildSettings.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/web/URLRequest.h"

namespace {

const ui::Color kRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kGrey = ui::Color::rgb255(170, 169, 169);
const ui::Color kDark = ui::Color::rgb255(34, 34, 34);
const ui::Color kBlue = ui::Color::rgb255(34, 104, 190);

// Lower edge in the parent's coordinates. It can be used for stacking because all five views share
// the root view as parent, and it needs a frame that is already set.
double bottom(const std::shared_ptr<ui::View>& v) {
  return v->frame().origin.y + v->frame().height();
}

}  // namespace

// The controller must be held by a shared_ptr before its view loads, because `initView` asks for a
// shared pointer to itself when it wires the phone button.
std::shared_ptr<SystemMaintenanceViewController> SystemMaintenanceViewController::create() {
  return ui::ViewController::make<SystemMaintenanceViewController>();
}

void SystemMaintenanceViewController::viewDidLoad() {
  PLVViewController::viewDidLoad();
  initNavigation();
  initView();
}

void SystemMaintenanceViewController::initNavigation() {
  setTitle(kTitle);
}

void SystemMaintenanceViewController::initView() {
  const ui::Size screen = ui::Screen::main().bounds().size;
  const double w = screen.width;
  // Fractions of the 320 × 568 design.
  auto sx = [w](double points) { return points / 320 * w; };
  // Widths and heights scale separately, so the picture's proportions follow the screen's. On 375
  // × 667 the 179 × 225 picture becomes about 209.8 × 264.2.
  auto sy = [h = screen.height](double points) { return points / 568 * h; };
  auto root = view();

  // Half of the leftover width goes on each side, 70.5 points in the design, where the picture
  // ends at 25 + 225 = 250.
  illustration_ = ui::ImageView::create(ui::Rect((w - sx(179)) / 2, sy(25), sx(179), sy(225)));
  illustration_->setImage(
      ui::Image::named("xiaoren")->imageWithRenderingMode(ui::Image::RenderingMode::alwaysOriginal));

  // In design points the stack continues from 250: headline 280 to 330, caption 355 to 369, time
  // 376 to 390, hotline 414 to 428. Fonts scale with the height as well, so the text keeps its fit
  // in the rows.
  headlineLabel_ = ui::Label::create(ui::Rect(0, bottom(illustration_) + sy(30), w, sy(50)));
  headlineLabel_->setText(kHeadline);
  headlineLabel_->setFont(ui::Font::systemFontOfSize(sy(24)));
  headlineLabel_->setTextColor(kRed);
  headlineLabel_->setTextAlignment(ui::TextAlignment::center);

  captionLabel_ = ui::Label::create(ui::Rect(0, bottom(headlineLabel_) + sy(25), w, sy(14)));
  captionLabel_->setText(kCaption);
  captionLabel_->setFont(ui::Font::systemFontOfSize(sy(12)));
  captionLabel_->setTextColor(kGrey);
  captionLabel_->setTextAlignment(ui::TextAlignment::center);

  timeButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  timeButton_->setFrame(ui::Rect(0, bottom(captionLabel_) + sy(7), w, sy(14)));
  timeButton_->setTitleForState(kExpectedTime, ui::ControlState::normal);
  timeButton_->setTitleColorForState(kGrey, ui::ControlState::normal);
  timeButton_->titleLabel()->setFont(ui::Font::systemFontOfSize(sy(12)));
  timeButton_->setImageForState(ui::Image::named("yujishijain"), ui::ControlState::normal);
  // The negative left inset pulls the icon away from the title, by an inset of 20 points on a
  // 320-point width.
  timeButton_->setImageEdgeInsets({0, -w / 16, 0, 0});
  timeButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::center);

  phoneButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  phoneButton_->setFrame(ui::Rect(0, bottom(timeButton_) + sy(24), w, sy(14)));
  const ui::Font font = ui::Font::systemFontOfSize(sy(12));
  // One title made of two runs, a dark prefix and the number in blue. The colours travel with the
  // runs, so no title colour is set for the button.
  ui::AttributedString title(kHotlinePrefix, {font, kDark, std::nullopt});
  title.append(
      ui::AttributedString(base::BuildSettings::current().serviceHotline, {font, kBlue, std::nullopt}));
  phoneButton_->setAttributedTitleForState(title, ui::ControlState::normal);
  phoneButton_->titleLabel()->setFont(font);
  phoneButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::center);
  phoneButton_->addTarget(sharedFromThisAs<SystemMaintenanceViewController>(),
                          &SystemMaintenanceViewController::handlePhoneButtonAction,
                          ui::ControlEvents::touchUpInside);

  root->addSubview(illustration_);
  root->addSubview(headlineLabel_);
  root->addSubview(captionLabel_);
  root->addSubview(timeButton_);
  root->addSubview(phoneButton_);
}

// Reads the hotline from the same setting that the button's title was built from, but at the
// moment of the tap.
void SystemMaintenanceViewController::handlePhoneButtonAction(ui::Button&) {
  // A hotline the address form cannot carry is simply not dialled.
  if (auto url = ui::URL::URLWithString("tel://" + base::BuildSettings::current().serviceHotline))
    ui::Application::shared().openURL(*url);
}
