/*
 * Builds the page shown after a successful registration and carries out its ways off it.
 * viewDidLoad places the views from top to bottom, taking the y of nearly every one from the frame
 * of the view above, so the order of creation is also the layout order. The account shown is read
 * from the stored defaults, not from phoneNumber_. From there the left bar item dismisses the
 * page, one button pushes a web page onto the same navigation stack, and the other replaces the
 * window's root with a new tab frame.
 */
#include "user/registerSuccessViewController.h"

#include <cmath>

#include "core/session/AppDefaultUtil.h"
#include "platform/base/BuildSettings.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMeasure.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/NavigationBar.h"
#include "shell/PushWebViewController.h"
#include "shell/RootTabBarViewController.h"
#include "shell/ShellRouting.h"
#include "user/UserScreenKit.h"

std::shared_ptr<FlashingLabel> FlashingLabel::create(ui::Rect frame) {
  return std::make_shared<FlashingLabel>(frame);
}

void FlashingLabel::startFlashing() {
  ui::LayerAnimation flash;
  flash.keyPath = "opacity";
  flash.fromValue = 1.0;
  flash.toValue = 0.3;
  // One direction takes half the period: 0.8 / 2 = 0.4 s down to 0.3, and autoreverses adds 0.4 s
  // back up, so a full flash lasts 0.8 s.
  flash.duration = kFlashPeriod / 2;
  flash.autoreverses = true;
  // An infinite count keeps the animation running until it is removed from the layer.
  flash.repeatCount = HUGE_VALF;
  layer().addAnimationForKey(std::move(flash), kFlashKey);
}

// The layer is the single record of the state: the animation is looked up under the key
// startFlashing stored it with, so there is no flag to keep in step.
bool FlashingLabel::isFlashing() const {
  return layer().animationForKey(kFlashKey) != nullptr;
}

std::shared_ptr<registerSuccessViewController> registerSuccessViewController::create() {
  return ui::ViewController::make<registerSuccessViewController>();
}

void registerSuccessViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(kTitle);
  UserScreenKit::applyRedLook(*this);
  // The bar item's handler holds the page weakly. The page owns its navigation item, so a strong
  // pointer in the handler would form a cycle that keeps the page alive.
  std::weak_ptr<registerSuccessViewController> weak = sharedFromThisAs<registerSuccessViewController>();
  navigationItem()->setLeftBarButtonItem(UserScreenKit::backItem(
      [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->butClick();
      },
      1));

  auto root = view();
  root->setBackgroundColor(ui::Color::whiteColor());
  const double w = root->bounds().width();
  const ui::Color softGrey = ui::Color::rgb255(166, 166, 166);
  const ui::Color grey = ui::Color::rgb255(128, 128, 128);
  auto self = sharedFromThisAs<registerSuccessViewController>();

  // The icon and the greeting are centred together.
  const double textWidth = ui::TextMeasure::sizeOfText(kGreeting, ui::Font::systemFontOfSize(29)).width;
  // Icon, gap and text are centred as one block of textWidth + 39. With w = 320 and a text 200
  // wide the icon starts at (320 - 239) / 2 = 40.5 and the greeting at 79.5. The text is measured
  // at size 29, so the label's font has to stay the same size.
  auto icon = ui::ImageView::create(ui::Rect((w - (textWidth + 29 + 10)) / 2, 77, 29, 29));
  icon->setImage(ui::Image::named("right"));
  root->addSubview(icon);

  const double greetingX = icon->frame().maxX() + 10;
  // The frame ends 34.5 short of the right edge. In the example that leaves 206 for a text of 200;
  // left alignment keeps the spare width from shifting the text off centre.
  greetingLabel_ = FlashingLabel::create(ui::Rect(greetingX, 75, w - greetingX - 34.5, 29));
  greetingLabel_->setText(kGreeting);
  greetingLabel_->setFont(ui::Font::systemFontOfSize(29));
  greetingLabel_->setTextAlignment(ui::TextAlignment::left);
  greetingLabel_->setTextColor(UserScreenKit::brandRed());
  greetingLabel_->setFlashColor(UserScreenKit::brandRed());
  root->addSubview(greetingLabel_);
  greetingLabel_->startFlashing();

  // The greeting ends at 75 + 29 = 104, so this label starts at 179. From here down a changed
  // height or gap moves everything below it.
  accountLabel_ = ui::Label::create(ui::Rect(0, greetingLabel_->frame().maxY() + 75, w, 12));
  // Without a stored account the line shows just its prefix.
  const std::string account = AppDefaultUtil::sharedInstance().getDefaultAccount().value_or(std::string());
  ui::AttributedString line("您的登录账号为: " + account);
  line.addColor(softGrey, {0, 8});
  // The prefix takes nine characters: seven ideographs and the colon at 0 to 7, coloured above,
  // then a space at 8. The account starts at 9, so 11 digits give a length of 20 and a range of
  // 11. With no account the length is 9 and the range is empty.
  line.addColor(grey, {9, line.length() > 9 ? line.length() - 9 : 0});
  accountLabel_->setFont(ui::Font::systemFontOfSize(12));
  accountLabel_->setTextAlignment(ui::TextAlignment::center);
  accountLabel_->setAttributedText(line);
  root->addSubview(accountLabel_);

  auto rule = ui::View::create(ui::Rect(15, accountLabel_->frame().maxY() + 15, w - 30, 1));
  rule->setBackgroundColor(grey);
  root->addSubview(rule);

  auto note = ui::Label::create(ui::Rect(0, rule->frame().maxY() + 15, w, 12));
  note->setText("开通汇付天下托管账号, 尽享资金收益");
  note->setTextAlignment(ui::TextAlignment::center);
  note->setFont(ui::Font::systemFontOfSize(12));
  note->setTextColor(softGrey);
  root->addSubview(note);

  auto openButton = ui::Button::buttonWithType(ui::ButtonType::system);
  openButton->setFrame(ui::Rect(20, note->frame().maxY() + 10, w - 40, 45));
  openButton->setBackgroundColor(UserScreenKit::brandRed());
  openButton->setTitleForState(kOpenTitle, ui::ControlState::normal);
  openButton->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  openButton->titleLabel()->setFont(ui::Font::fontWithNameSize("Arial-BoldMT", 20));
  openButton->layer().setCornerRadius(2.5);
  openButton->addTarget(self, &registerSuccessViewController::openAction, ui::ControlEvents::touchUpInside);
  root->addSubview(openButton);

  auto laterButton = ui::Button::buttonWithType(ui::ButtonType::system);
  laterButton->setFrame(ui::Rect(20, openButton->frame().maxY() + 15, w - 40, 45));
  laterButton->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
  laterButton->setTitleForState(kLaterTitle, ui::ControlState::normal);
  laterButton->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  laterButton->titleLabel()->setFont(ui::Font::boldSystemFontOfSize(20));
  laterButton->layer().setCornerRadius(2.5);
  laterButton->addTarget(self, &registerSuccessViewController::unOpenAction,
                         ui::ControlEvents::touchUpInside);
  root->addSubview(laterButton);
}

// Address, type and title are set before the push. kEscrowPath starts with its own slash and is
// simply appended to the base address. Outside a navigation controller the new page is dropped and
// nothing happens.
void registerSuccessViewController::openAction() {
  auto page = ui::ViewController::make<PushWebViewController>();
  page->setUrl(base::BuildSettings::current().apiBaseAddress + kEscrowPath);
  page->setType(std::string(PushWebViewController::kTypeAccountFrame));
  page->setTitle(title());
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// Replacing the root discards the registration screens instead of going back through them. The tab
// is selected before the frame is installed, so the frame comes up on the account tab. Without a
// key window nothing changes.
void registerSuccessViewController::unOpenAction() {
  auto window = ui::Application::shared().keyWindow();
  if (!window) return;
  auto tabBar = RootTabBarViewController::create();
  tabBar->setSelectedIndex(ShellRouting::kAccountTab);
  window->setRootViewController(tabBar);
}

void registerSuccessViewController::butClick() {
  dismissViewController(true);
}
