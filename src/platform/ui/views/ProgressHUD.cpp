/*
 * Shows a dark rounded box over a view, holding a spinner or custom view and up to two texts, and
 * logs what was shown. The static functions add a HUD to a view, find one that is showing and hide
 * it, relying on showing_, which show() and hide() flip. Changes of text, mode or custom view go
 * through updateContent(), which sets what is visible and lays it out at once. The log is one list
 * shared by all HUDs; it gains a record at each show() and at each text change while showing.
 */
#include "platform/ui/views/ProgressHUD.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Clock.h"
#include "platform/ui/views/ImageView.h"

namespace ui {

namespace {

constexpr double kMargin = 20;
constexpr double kPadding = 4;
constexpr double kMinBezelSide = 80;

// A static inside the function is built on first use, so the list is ready however early a HUD is
// shown.
std::vector<ProgressHUD::Record>& records() {
  static std::vector<ProgressHUD::Record> all;
  return all;
}

}  // namespace

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedToAnimated(const std::shared_ptr<View>& view,
                                                                 bool animated) {
  auto hud = initWithView(view);
  // Added before show(), which takes its frame from the superview.
  if (view) view->addSubview(hud);
  hud->show(animated);
  return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const std::shared_ptr<View>& view) {
  if (!view) return nullptr;
  const auto& subs = view->subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it);
    // A HUD that was hidden but left on its view is passed over. The search runs from the end of
    // the list, so the last showing one wins.
    if (hud && hud->showing_) return hud;
  }
  return nullptr;
}

bool ProgressHUD::hideHUDForViewAnimated(const std::shared_ptr<View>& view, bool animated) {
  auto hud = HUDForView(view);
  if (!hud) return false;
  // Set whatever the HUD's owner chose, so a HUD hidden this way also leaves the view.
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(animated);
  return true;
}

int ProgressHUD::hideAllHUDsForViewAnimated(const std::shared_ptr<View>& view, bool animated) {
  int count = 0;
  while (hideHUDForViewAnimated(view, animated)) ++count;
  return count;
}

std::shared_ptr<ProgressHUD> ProgressHUD::initWithView(const std::shared_ptr<View>& view) {
  return std::make_shared<ProgressHUD>(view ? view->bounds() : Rect());
}

ProgressHUD::ProgressHUD(Rect frame) : View(frame) {
  setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  setOpaque(false);
  bezel_ = View::create();
  bezel_->setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.8));
  bezel_->layer().setCornerRadius(10);
  bezel_->setClipsToBounds(true);
  indicator_ = ActivityIndicatorView::create(ActivityIndicatorViewStyle::whiteLarge);
  indicator_->startAnimating();
  label_ = Label::create();
  label_->setFont(Font::boldSystemFontOfSize(16));
  label_->setTextColor(Color::whiteColor());
  label_->setTextAlignment(TextAlignment::center);
  detailsLabel_ = Label::create();
  detailsLabel_->setFont(Font::boldSystemFontOfSize(12));
  detailsLabel_->setTextColor(Color::whiteColor());
  detailsLabel_->setTextAlignment(TextAlignment::center);
  detailsLabel_->setNumberOfLines(0);
  addSubview(bezel_);
  bezel_->addSubview(indicator_);
  bezel_->addSubview(label_);
  bezel_->addSubview(detailsLabel_);
  View::setHidden(true);
  // Comes last because it sets and lays out all the views made above.
  updateContent();
}

void ProgressHUD::setLabelText(const std::string& text) {
  labelText_ = text;
  updateContent();
  // Before show() nothing is logged, as show() records the final texts itself.
  if (showing_) record();
}

void ProgressHUD::setDetailsLabelText(const std::string& text) {
  detailsLabelText_ = text;
  updateContent();
  if (showing_) record();
}

void ProgressHUD::setMode(Mode mode) {
  mode_ = mode;
  updateContent();
}

void ProgressHUD::setCustomView(std::shared_ptr<View> view) {
  // The old view must leave the bezel first, or it would stay there beside the new one.
  if (customView_) customView_->removeFromSuperview();
  customView_ = std::move(view);
  if (customView_) bezel_->addSubview(customView_);
  updateContent();
}

void ProgressHUD::setDimBackground(bool dim) {
  dimBackground_ = dim;
  setBackgroundColor(dim ? std::optional<Color>(Color::colorWithWhiteAlpha(0, 0.5)) : std::nullopt);
}

void ProgressHUD::updateContent() {
  indicator_->setHidden(mode_ != Mode::indeterminate && mode_ != Mode::determinate);
  // In other modes the custom view is only hidden, so switching back shows it again.
  if (customView_) customView_->setHidden(mode_ != Mode::customView);
  label_->setText(labelText_);
  label_->setHidden(labelText_.empty());
  detailsLabel_->setText(detailsLabelText_);
  detailsLabel_->setHidden(detailsLabelText_.empty());
  setNeedsLayout();
  layoutSubviews();
}

void ProgressHUD::layoutSubviews() {
  const Rect area = bounds();
  // Leaves room for a margin on both sides outside the bezel and inside it: an area 320 wide gives
  // texts 240.
  const double maxWidth = std::max(0.0, area.width() - 4 * kMargin);
  std::shared_ptr<View> top;
  if (mode_ == Mode::customView && customView_) {
    top = customView_;
  } else if (mode_ != Mode::text) {
    top = indicator_;
    indicator_->sizeToFit();
  }
  // A custom view keeps the size it came with; only its position is set below.
  Size topSize = top ? top->frame().size : Size{};
  // The height of 1e6 is in effect no limit, so wrapped text is measured whole.
  Size labelSize = labelText_.empty() ? Size{} : label_->sizeThatFits(Size{maxWidth, 1e6});
  labelSize.width = std::min(labelSize.width, maxWidth);
  Size detailsSize = detailsLabelText_.empty() ? Size{} : detailsLabel_->sizeThatFits(Size{maxWidth, 1e6});
  detailsSize.width = std::min(detailsSize.width, maxWidth);

  double contentWidth = std::max({topSize.width, labelSize.width, detailsSize.width});
  double contentHeight = topSize.height;
  // Padding goes only between parts: a top view 40 high and a label 20 high make 64, a label alone
  // 20.
  if (labelSize.height > 0) contentHeight += (contentHeight > 0 ? kPadding : 0) + labelSize.height;
  if (detailsSize.height > 0) contentHeight += (contentHeight > 0 ? kPadding : 0) + detailsSize.height;
  double bezelWidth = std::max(kMinBezelSide, contentWidth + 2 * kMargin);
  double bezelHeight = std::max(kMinBezelSide, contentHeight + 2 * kMargin);
  // Unless it holds only text, the bezel is at least as wide as it is high: content of 60 by 100
  // gives 140 by 140, not 100 by 140.
  if (mode_ != Mode::text) bezelWidth = std::max(bezelWidth, bezelHeight);
  bezel_->setFrame(Rect(std::round((area.width() - bezelWidth) / 2),
                        std::round((area.height() - bezelHeight) / 2), bezelWidth, bezelHeight));
  // Centres the content when the minimum size makes the bezel larger: a label 20 high in a bezel
  // of 80 starts at 30.
  double y = (bezelHeight - contentHeight) / 2;
  if (top) {
    top->setFrame(Rect((bezelWidth - topSize.width) / 2, y, topSize.width, topSize.height));
    y += topSize.height + kPadding;
  }
  if (labelSize.height > 0) {
    label_->setFrame(Rect((bezelWidth - labelSize.width) / 2, y, labelSize.width, labelSize.height));
    y += labelSize.height + kPadding;
  }
  if (detailsSize.height > 0) {
    detailsLabel_->setFrame(
        Rect((bezelWidth - detailsSize.width) / 2, y, detailsSize.width, detailsSize.height));
  }
}

void ProgressHUD::record() {
  Record r;
  r.labelText = labelText_;
  r.detailsLabelText = detailsLabelText_;
  r.mode = mode_;
  // Only an image view with an image gives a name; with no custom view the cast yields null and
  // the name stays unset.
  if (auto imageView = std::dynamic_pointer_cast<ImageView>(customView_); imageView && imageView->image()) {
    r.customImageName = imageView->image()->name();
  }
  r.shownAt = base::Clock::current().now();
  records().push_back(std::move(r));
}

void ProgressHUD::show(bool animated) {
  (void)animated;
  // A delayed hide left from an earlier showing would otherwise end this one too soon.
  hideTimer_.invalidate();
  // The parent may have changed size since the HUD was made.
  if (auto parent = superview()) setFrame(parent->bounds());
  View::setHidden(false);
  setAlpha(1);
  showing_ = true;
  setNeedsLayout();
  layoutSubviews();
  record();
}

void ProgressHUD::hide(bool animated) {
  // A second hide does nothing, so it cannot run a completion set for a later showing.
  if (!showing_) return;
  // Leaving the superview may drop the last other reference, and members are still used after
  // that.
  auto protector = shared_from_this();
  hideTimer_.invalidate();
  showing_ = false;
  View::setHidden(true);
  if (removeFromSuperViewOnHide_) removeFromSuperview();
  // Taken out before it runs, so it runs once and may itself set a new completion or show the HUD
  // again.
  auto completion = std::move(completion_);
  completion_ = nullptr;
  if (!completion) return;
  // The HUD is already hidden here; animated only puts off the completion.
  if (animated) {
    base::RunLoop::main().after(kAnimationDuration, completion);
  } else {
    completion();
  }
}

void ProgressHUD::hideAfterDelay(bool animated, double delay) {
  // The timer holds the HUD weakly, so a pending hide does not keep it alive and does nothing once
  // it is gone.
  std::weak_ptr<View> weak = weak_from_this();
  hideTimer_ = base::RunLoop::main().schedule(delay, false, [weak, animated] {
    if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) self->hide(animated);
  });
}

const std::vector<ProgressHUD::Record>& ProgressHUD::history() {
  // This is the live list, not a copy: later shows add to it and clearHistory() empties it.
  return records();
}

void ProgressHUD::clearHistory() {
  records().clear();
}

}  // namespace ui
