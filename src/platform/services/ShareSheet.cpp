/*
 * Builds the panel that offers a share and passes taps back through two handlers. A sheet has to
 * come from create, which stores the targets and handlers before build reads them. build stacks
 * the panel's parts from top to bottom, with y as the running edge, and showInWindow then moves
 * the finished panel to the foot of the window. The button actions hold the sheet weakly, because
 * the sheet owns the buttons that own those actions.
 */
#include "platform/services/ShareSheet.h"

#include <algorithm>

#include "platform/ui/graphics/Screen.h"

namespace services {

namespace {

constexpr double kPadding = 15;
constexpr double kPictureSize = 60;

// The switch has no default, so a compiler can warn when a platform is added without a colour. The
// grey after it serves unknown and any value outside the enum.
ui::Color colourOfTarget(SharePlatform target) {
  switch (target) {
    case SharePlatform::wechat:
      return ui::Color::rgb255(26, 173, 25);
    case SharePlatform::qq:
      return ui::Color::rgb255(18, 183, 245);
    case SharePlatform::unknown:
      break;
  }
  return ui::Color::rgb255(142, 142, 147);
}

// Web pictures would need a download the sheet does not wait for; bundle images show at once.
bool isBundleImage(const std::string& name) {
  // An empty name counts as no picture, so the caller needs no check of its own for it.
  return !name.empty() && name.find("://") == std::string::npos;
}

}  // namespace

const char* ShareSheet::titleOfTarget(SharePlatform target) {
  switch (target) {
    case SharePlatform::wechat:
      return "微信";
    case SharePlatform::qq:
      return "QQ";
    case SharePlatform::unknown:
      break;
  }
  return "";
}

std::string ShareSheet::identifierOfTarget(SharePlatform target) {
  switch (target) {
    case SharePlatform::wechat:
      return "share.target.wechat";
    case SharePlatform::qq:
      return "share.target.qq";
    case SharePlatform::unknown:
      break;
  }
  return "share.target.unknown";
}

std::shared_ptr<ShareSheet> ShareSheet::create(const ShareContent& content,
                                               std::vector<SharePlatform> targets, TargetHandler onTarget,
                                               CancelHandler onCancel) {
  // The sheet must already be owned by a shared_ptr when build runs, since build takes a weak
  // pointer to it; the same work in the constructor would fail.
  auto sheet = std::make_shared<ShareSheet>();
  sheet->targets_ = std::move(targets);
  sheet->onTarget_ = std::move(onTarget);
  sheet->onCancel_ = std::move(onCancel);
  sheet->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.4));
  sheet->build(content, ui::Screen::main().bounds().width());
  return sheet;
}

// Meant to run once for each sheet: a second call would add another panel and append to
// targetButtons_ again.
void ShareSheet::build(const ShareContent& content, double width) {
  panel_ = ui::View::create();
  panel_->setBackgroundColor(ui::Color::whiteColor());
  addSubview(panel_);
  const double inner = width - 2 * kPadding;
  double y = kPadding;

  if (!content.title.empty()) {
    auto title = ui::Label::create(ui::Rect(kPadding, y, inner, 20));
    title->setText(content.title);
    title->setFont(ui::Font::boldSystemFontOfSize(16));
    title->setTextColor(ui::Color::rgb255(39, 39, 39));
    title->setTextAlignment(ui::TextAlignment::center);
    panel_->addSubview(title);
    y += 20 + 10;
  }

  double textLeft = kPadding;
  // Only the first image is looked at. When it is a web address no picture is shown, even if a
  // bundle image follows it.
  const bool picture = !content.images.empty() && isBundleImage(content.images.front());
  if (picture) {
    auto image = ui::ImageView::create(ui::Rect(kPadding, y, kPictureSize, kPictureSize));
    image->setImage(ui::Image::named(content.images.front()));
    image->setContentMode(ui::ContentMode::scaleAspectFit);
    panel_->addSubview(image);
    // Text beside a picture starts at 15 + 60 + 10 = 85; on a 375 wide panel that leaves it 375 -
    // 15 - 85 = 275.
    textLeft += kPictureSize + 10;
  }
  double textBottom = y;
  if (!content.text.empty()) {
    auto text = ui::Label::create();
    text->setText(content.text);
    text->setFont(ui::Font::systemFontOfSize(13));
    text->setTextColor(ui::Color::rgb255(51, 51, 51));
    text->setNumberOfLines(3);
    const double textWidth = width - kPadding - textLeft;
    const ui::Size fits = text->sizeThatFits(ui::Size{textWidth, 1e6});
    // The height is capped at three lines of 17, so long text takes at most 51 and short text only
    // what it needs.
    text->setFrame(ui::Rect(textLeft, y, textWidth, std::min(fits.height, 3 * 17.0)));
    panel_->addSubview(text);
    textBottom = text->frame().maxY();
  }
  // The next part starts below the taller of text and picture. From y = 45, a picture ends at 105
  // and the text at 96 at the latest, so a picture decides whenever there is one.
  y = std::max(textBottom, picture ? y + kPictureSize : y);
  if (!content.url.empty()) {
    auto address = ui::Label::create(ui::Rect(kPadding, y + 6, inner, 16));
    address->setText(content.url);
    address->setFont(ui::Font::systemFontOfSize(11));
    address->setTextColor(ui::Color::rgb255(34, 104, 190));
    address->setLineBreakMode(ui::LineBreakMode::truncatingMiddle);
    panel_->addSubview(address);
    y += 6 + 16;
  }
  y += kPadding;

  auto line = ui::View::create(ui::Rect(0, y, width, 0.5));
  line->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
  panel_->addSubview(line);
  y += kPadding;

  // The targets sit in equal shares of the width, each a round button with its name under it.
  std::weak_ptr<ShareSheet> weak = sharedFromThisAs<ShareSheet>();
  // With two targets on a width of 375 each share is 187.5, so the centres lie at 93.75 and
  // 281.25.
  const double share = targets_.empty() ? width : width / static_cast<double>(targets_.size());
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    const SharePlatform target = targets_[i];
    const double centreX = share * (static_cast<double>(i) + 0.5);
    auto button = ui::Button::create(ui::Rect(centreX - kTargetSize / 2, y, kTargetSize, kTargetSize));
    button->setBackgroundColor(colourOfTarget(target));
    button->layer().setCornerRadius(kTargetSize / 2);
    button->setClipsToBounds(true);
    button->setTitleForState(titleOfTarget(target), ui::ControlState::normal);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
    button->titleLabel()->setFont(ui::Font::boldSystemFontOfSize(14));
    button->setAccessibilityIdentifier(identifierOfTarget(target));
    button->addAction(
        [weak, target](ui::Control&) {
          // The locked pointer keeps the sheet alive during the call, even if the handler
          // dismisses it and its owner lets go. Once the sheet is gone a tap does nothing.
          if (auto self = weak.lock()) {
            auto handler = self->onTarget_;
            if (handler) handler(target);
          }
        },
        ui::ControlEvents::touchUpInside);
    panel_->addSubview(button);
    // Buttons are appended in the order of targets_, so the same index finds a target and its
    // button.
    targetButtons_.push_back(button);
  }
  if (!targets_.empty()) y += kTargetSize + kPadding;

  auto gap = ui::View::create(ui::Rect(0, y, width, 6));
  gap->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
  panel_->addSubview(gap);
  y += 6;
  auto cancel = ui::Button::create(ui::Rect(0, y, width, kCancelHeight));
  cancel->setTitleForState(kCancelTitle, ui::ControlState::normal);
  cancel->setTitleColorForState(ui::Color::rgb255(39, 39, 39), ui::ControlState::normal);
  cancel->titleLabel()->setFont(ui::Font::systemFontOfSize(17));
  cancel->addAction(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) {
          auto handler = self->onCancel_;
          if (handler) handler();
        }
      },
      ui::ControlEvents::touchUpInside);
  panel_->addSubview(cancel);
  y += kCancelHeight;
  // The height is known only now that every part is stacked. Two targets with no content give 45
  // above the buttons, 71 for their row, 6 for the gap and 44 for the cancel button: 166.
  panel_->setFrame(ui::Rect(0, 0, width, y));
}

// The window must not be null, and the sheet must be owned by a shared_ptr.
void ShareSheet::showInWindow(const std::shared_ptr<ui::Window>& window) {
  const ui::Rect bounds = window->bounds();
  window->addOverlayView(shared_from_this());
  setFrame(bounds);
  ui::Rect panel = panel_->frame();
  // A panel 166 high in a window 667 high gets its top at 501, so its lower edge meets the
  // window's.
  panel_->setFrame(ui::Rect(0, bounds.height() - panel.height(), bounds.width(), panel.height()));
}

// Calls neither handler, so an owner that dismisses the sheet itself gets no cancel report from
// here.
void ShareSheet::dismiss() {
  removeFromSuperview();
}

}  // namespace services
