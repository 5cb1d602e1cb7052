/*
 * Builds a fixed block of three tappable rows, for the balance, recharge and withdrawal, once when
 * the view loads. The amount is read from moneyCount_ at that moment and not again, so
 * setMoneyCount must be called before the view loads. Taps on the rows share one action, which
 * tells them apart by tag.
 */
#include "account/CanUseMoneyCtr.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"
#include "shell/ScreenFactory.h"

namespace {

const ui::Color kLine = ui::Color::rgb255(0xDC, 0xDC, 0xDC);
constexpr double kRowHeight = 45;
constexpr const char* kCaptions[] = {"账户余额", "充值", "取现"};

std::shared_ptr<ui::View> line(const ui::Rect& frame) {
  auto view = ui::View::create(frame);
  view->setBackgroundColor(kLine);
  return view;
}

}  // namespace

void CanUseMoneyCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initNavigationBar();
  initContentView();
}

void CanUseMoneyCtr::initNavigationBar() {
  setTitle("可用余额");
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18), true);
  }
  auto back = backArrowItem(
      ui::BarButtonItem::targetAction(sharedFromThisAs<CanUseMoneyCtr>(), &CanUseMoneyCtr::butClick),
      ui::BarButtonItem::Style::done);
  back->setTag(1);
  navigationItem()->setLeftBarButtonItem(back);
  view()->setBackgroundColor(ui::Color::rgb255(0xF5, 0xF0, 0xEC));
}

void CanUseMoneyCtr::initContentView() {
  auto self = sharedFromThisAs<CanUseMoneyCtr>();
  const double width = view()->bounds().width();
  auto block = ui::View::create(ui::Rect(0, 10, width, 139));
  block->setBackgroundColor(ui::Color::whiteColor());
  view()->addSubview(block);
  block->addSubview(line(ui::Rect(0, 0, width, 1)));

  // The rows cover 1 to 46, 47 to 92 and 93 to 138, and the lines at 0, 46, 92 and 138 fill the
  // gaps, which gives the block its height of 139. A change of kRowHeight needs new figures here,
  // in the block's frame and in the lines below.
  const double tops[] = {1, 47, 93};
  for (int i = 0; i < 3; ++i) {
    auto row = ui::Button::create(ui::Rect(0, tops[i], width, kRowHeight));
    // The tags run 100, 101, 102; jumpAction relies on the first being kBalanceTag itself.
    row->setTag(kBalanceTag + i);
    row->addTarget(self, &CanUseMoneyCtr::jumpAction, ui::ControlEvents::touchUpInside);
    block->addSubview(row);

    // The row's top line lies one point above it.
    const double lineTop = tops[i] - 1;
    auto caption = ui::Label::create(ui::Rect(15, lineTop + 15.5, 150, 14));
    caption->setFont(ui::Font::systemFontOfSize(17));
    caption->setText(kCaptions[i]);
    block->addSubview(caption);
    // The row is what a reader meets, named by what it shows; its texts are not met a second time.
    caption->setIsAccessibilityElement(false);
    row->setAccessibilityLabel(i == 0 ? std::string(kCaptions[i]) + " " + moneyCount_ + "元" : kCaptions[i]);

    auto arrow = ui::ImageView::create(ui::Image::named("more"));
    // Without the picture the arrow still gets a size, because the amount's place is measured from
    // the arrow's frame.
    const ui::Size size = arrow->image() ? arrow->image()->size() : ui::Size{8, 14};
    arrow->setFrame(
        ui::Rect(width - 15 - size.width, lineTop + (kRowHeight - size.height) / 2, size.width, size.height));
    block->addSubview(arrow);

    if (i == 0) {
      // The amount ends where the arrow begins: on a page 320 wide with an arrow 8 wide, the arrow
      // starts at 297 and the label spans 97 to 297.
      amountLabel_ = ui::Label::create(ui::Rect(arrow->frame().x() - 200, 16, 200, 14));
      amountLabel_->setTextAlignment(ui::TextAlignment::right);
      amountLabel_->setTextColor(ui::Color::rgb255(0xBF, 0x2E, 0x2E));
      amountLabel_->setText(moneyCount_ + "元");
      amountLabel_->setIsAccessibilityElement(false);
      block->addSubview(amountLabel_);
    }
  }
  // The inner lines start at 15, level with the captions; the outer ones run the full width.
  block->addSubview(line(ui::Rect(15, 46, width - 15, 1)));
  block->addSubview(line(ui::Rect(15, 92, width - 15, 1)));
  block->addSubview(line(ui::Rect(0, 138, width, 1)));
}

void CanUseMoneyCtr::jumpAction(ui::Button& sender) {
  // The recharge and withdrawal rows lead nowhere of their own.
  if (sender.tag() != kBalanceTag) return;
  presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(
                                              ScreenFactory::make(ScreenFactory::Screen::incomeRecords)),
                                          true);
}

void CanUseMoneyCtr::butClick() {
  dismissViewControllerAnimatedCompletion(true);
}
