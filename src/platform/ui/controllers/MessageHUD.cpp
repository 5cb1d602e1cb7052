/*
 * Shows one shared message panel over the front window: a spinner or a mark, with optional text
 * below. The static calls all reach `showForm`, which records the message, updates the reused
 * views, attaches the HUD to the overlay window and lays it out. Success, error and info messages
 * hide themselves after a time that grows with their length, while a status stays until it is
 * dismissed or replaced. The instance and the history are kept apart, so hiding the HUD loses
 * neither.
 */
#include "platform/ui/controllers/MessageHUD.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"

namespace ui {

namespace {

constexpr double kPanelMinSide = 100;
constexpr double kPanelMaxTextWidth = 200;
// A text may be as wide as the screen leaves inside the panel's margins and this gap on each side (never
// narrower than the usual bound), so that a sentence of a phone screen's width stays on one line.
constexpr double kScreenGap = 20;
constexpr double kMargin = 14;
constexpr double kGap = 8;

std::vector<MessageHUD::Record>& records() {
  static std::vector<MessageHUD::Record> all;
  return all;
}

std::shared_ptr<MessageHUD>& instance() {
  static std::shared_ptr<MessageHUD> hud;
  return hud;
}

// The narrowest width up to maxWidth that keeps the label's text on as few lines as maxWidth does, and
// the size there: a message that wraps has lines of even length, never a last character or two alone.
Size evenlyWrapped(const Label& label, double maxWidth) {
  // A height and width of 1e6 stand for no limit, so this measures the text unwrapped.
  const Size oneLine = label.sizeThatFits(Size{1e6, 1e6});
  if (oneLine.width <= maxWidth) return oneLine;
  const Size widest = label.sizeThatFits(Size{maxWidth, 1e6});
  // Bisection: `fits` is always a width that needs no more height than `maxWidth` does, and
  // `tooNarrow` one taken to need more. From 200 points the gap halves to under 0.1 after 11
  // measurements.
  double fits = maxWidth;
  double tooNarrow = 0;
  // A tenth of a point is finer than any character; the bound keeps the number of measurements small.
  for (int i = 0; i < 16 && fits - tooNarrow > 0.1; ++i) {
    const double width = (fits + tooNarrow) / 2;
    if (label.sizeThatFits(Size{width, 1e6}).height > widest.height) {
      tooNarrow = width;
    } else {
      fits = width;
    }
  }
  return label.sizeThatFits(Size{fits, 1e6});
}

}  // namespace

// Created on first use, and again on the first use after `reset`.
std::shared_ptr<MessageHUD> MessageHUD::shared() {
  auto& hud = instance();
  if (!hud) hud = std::make_shared<MessageHUD>();
  return hud;
}

MessageHUD::MessageHUD() {
  // The HUD covers the whole window but takes no touches itself.
  setUserInteractionEnabled(false);
  setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  panel_ = View::create();
  panel_->setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.8));
  panel_->layer().setCornerRadius(14);
  panel_->setClipsToBounds(true);
  markLabel_ = Label::create();
  markLabel_->setFont(Font::boldSystemFontOfSize(28));
  markLabel_->setTextColor(Color::whiteColor());
  markLabel_->setTextAlignment(TextAlignment::center);
  spinner_ = ActivityIndicatorView::create(ActivityIndicatorViewStyle::whiteLarge);
  statusLabel_ = Label::create();
  statusLabel_->setFont(Font::boldSystemFontOfSize(16));
  statusLabel_->setTextColor(Color::whiteColor());
  statusLabel_->setTextAlignment(TextAlignment::center);
  statusLabel_->setNumberOfLines(0);
  addSubview(panel_);
  panel_->addSubview(markLabel_);
  panel_->addSubview(spinner_);
  panel_->addSubview(statusLabel_);
}

// Seconds on screen, from 1.5 to 5: 10 characters give 1.1, raised to 1.5; 20 give 1.7; 75 or more
// give 5.
double MessageHUD::displayDurationForString(const std::string& text) {
  const double characters = static_cast<double>(base::nsLength(text));
  return std::clamp(characters * 0.06 + 0.5, 1.5, 5.0);
}

void MessageHUD::showWithStatus(const std::string& text) {
  shared()->showForm(Form::status, text);
}
void MessageHUD::showSuccessWithStatus(const std::string& text) {
  shared()->showForm(Form::success, text);
}
void MessageHUD::showErrorWithStatus(const std::string& text) {
  shared()->showForm(Form::error, text);
}
void MessageHUD::showInfoWithStatus(const std::string& text) {
  shared()->showForm(Form::info, text);
}

// Reads the instance directly, so dismissing before anything was shown does not create a HUD.
void MessageHUD::dismiss() {
  if (auto& hud = instance()) hud->hideNow();
}

bool MessageHUD::isVisible() {
  auto& hud = instance();
  return hud && hud->superview() != nullptr;
}

void MessageHUD::showForm(Form form, const std::string& text) {
  form_ = form;
  status_ = text;
  // Recorded before a window is looked for, so the history also holds messages that had no window
  // to appear in.
  records().push_back(Record{form, text, base::Clock::current().now()});
  // One label serves every form, so each case sets both the mark and its spoken text, and status
  // clears what an earlier message left.
  switch (form) {
    case Form::success:
      markLabel_->setText("✓");
      markLabel_->setAccessibilityLabel("成功");
      break;
    case Form::error:
      markLabel_->setText("✕");
      markLabel_->setAccessibilityLabel("错误");
      break;
    case Form::info:
      markLabel_->setText("i");
      markLabel_->setAccessibilityLabel("提示");
      break;
    case Form::status:
      markLabel_->setText("");
      markLabel_->setAccessibilityLabel({});
      break;
  }
  markLabel_->setHidden(form == Form::status);
  spinner_->setHidden(form != Form::status);
  if (form == Form::status) {
    spinner_->startAnimating();
  } else {
    spinner_->stopAnimating();
  }
  statusLabel_->setText(text);
  statusLabel_->setHidden(text.empty());

  auto window = Application::shared().overlayWindow();
  if (window) {
    setFrame(window->bounds());
    window->addOverlayView(shared_from_this());
  }
  setNeedsLayout();
  // Laid out at once, so the panel already fits the new text when the call returns.
  layoutSubviews();

  // Without this, the timer of an earlier message would hide the new one too soon.
  dismissTimer_.invalidate();
  if (form != Form::status) {
    // The timer's callback holds the HUD weakly, so a pending dismissal does not keep it alive.
    std::weak_ptr<View> weak = weak_from_this();
    dismissTimer_ = base::RunLoop::main().schedule(displayDurationForString(text), false, [weak] {
      if (auto self = std::static_pointer_cast<MessageHUD>(weak.lock())) self->hideNow();
    });
  }
}

void MessageHUD::hideNow() {
  dismissTimer_.invalidate();
  removeFromSuperview();
}

// Stacks the spinner or mark above the text and centres the pair in a panel of at least 100 by
// 100.
void MessageHUD::layoutSubviews() {
  const Rect area = bounds();
  std::shared_ptr<View> top = form_ == Form::status ? std::static_pointer_cast<View>(spinner_) : markLabel_;
  Size topSize = top->sizeThatFits(Size{kPanelMaxTextWidth, 1e6});
  if (top == spinner_) topSize = spinner_->sizeThatFits(Size{});
  // In a 320-point window the text may be 320 - 2 * (14 + 20) = 252 wide; in a 260-point one the
  // result, 192, is raised to 200.
  const double maxTextWidth = std::max(kPanelMaxTextWidth, area.width() - 2 * (kMargin + kScreenGap));
  Size textSize = status_.empty() ? Size{} : evenlyWrapped(*statusLabel_, maxTextWidth);
  textSize.width = std::min(textSize.width, maxTextWidth);
  // The gap counts only when there is text, so a lone mark or spinner sits exactly in the middle.
  const double contentHeight = topSize.height + (textSize.height > 0 ? kGap + textSize.height : 0);
  const double width = std::max(kPanelMinSide, std::max(topSize.width, textSize.width) + 2 * kMargin);
  const double height = std::max(kPanelMinSide, contentHeight + 2 * kMargin);
  panel_->setFrame(
      Rect(std::round((area.width() - width) / 2), std::round((area.height() - height) / 2), width, height));
  // When the minimum height applies, the spare space is split evenly: a mark 34 high and text 20
  // high make 62 with the gap, so the content starts at 19 in a panel of 100.
  double y = (height - contentHeight) / 2;
  top->setFrame(Rect((width - topSize.width) / 2, y, topSize.width, topSize.height));
  y += topSize.height + kGap;
  if (textSize.height > 0)
    statusLabel_->setFrame(Rect((width - textSize.width) / 2, y, textSize.width, textSize.height));
}

const std::vector<MessageHUD::Record>& MessageHUD::history() {
  return records();
}

// Hides first because the window also holds the HUD as a subview; dropping the instance alone
// would leave it on screen.
void MessageHUD::reset() {
  if (auto& hud = instance()) hud->hideNow();
  instance().reset();
  records().clear();
}

}  // namespace ui
