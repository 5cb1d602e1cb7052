/*
 * Builds a scrolling form from a fixed table of captions and values, with one row replaced by a
 * stepper for the discount rate. Loading the view sets up the bar and then the content, from top
 * to bottom: panel, button, agreement line. The stepper's buttons change rateTenths_, and
 * showRate() then writes it to the label, so the number is the source and the text only its
 * picture. The other rows do not follow the rate.
 */
#include "transfer/TransferViewController.h"

#include <algorithm>
#include <cstdio>

#include "invest/RowText.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"

namespace {

const ui::Color kDark = ui::Color::rgb255(39, 39, 39);
const ui::Color kRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kLine = ui::Color::rgb255(160, 160, 160);
// Used for each row's offset and height and for the height of the whole panel, so the three stay
// in step.
constexpr double kRowHeight = 45;
constexpr const char* kAgreement = "了解《债权转让服务协议》";

struct Row {
  const char* title;
  const char* value;
};
// The position in this table carries meaning: kRateRow (6) picks the stepper row, and indexes 5
// and 9 get red figures. Moving a row means changing those numbers too. A missing entry would
// leave null pointers, which cannot be turned into strings. The "0.0%" of the rate row is not
// drawn, because the stepper writes its own text.
constexpr Row kRows[TransferViewController::kRowCount] = {{"转让标的", "投标保证金借款832"},
                                                          {"投资日期", "2016-02-23"},
                                                          {"还款日期", "2016-09-12"},
                                                          {"投资本金", "100.00元"},
                                                          {"已赚利息", "31.462元"},
                                                          {"转让金额", "131.462元"},
                                                          {"折让率", "0.0%"},
                                                          {"折让费", "6.32元"},
                                                          {"手续费", "10.00元"},
                                                          {"实收本金", "115.142元"}};

// The first `leftLength` characters in `left`, the rest in `right`, all in the system font of 14.
ui::AttributedString twoColours(const std::string& text, std::size_t leftLength, const ui::Color& left,
                                const ui::Color& right) {
  ui::AttributedString styled(text);
  styled.addFont(ui::Font::systemFontOfSize(14), ui::Range{0, styled.length()});
  // The whole text gets the right colour first, then the start is painted over; in the reverse
  // order the left colour would be lost.
  styled.addColor(right, ui::Range{0, styled.length()});
  // The minimum keeps the range inside the text when leftLength is longer than it.
  styled.addColor(left, ui::Range{0, std::min(leftLength, styled.length())});
  return styled;
}

}  // namespace

std::shared_ptr<TransferViewController> TransferViewController::create() {
  return ui::ViewController::make<TransferViewController>();
}

// Expects a count of tenths that is not negative: 0 gives "0.0%", 125 gives "12.5%" and 1000 gives
// "100.0%". A negative count would put a minus sign after the point, as -5 gives "0.-5%".
std::string TransferViewController::rateText(int tenths) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d%%", tenths / 10, tenths % 10);
  return text;
}

void TransferViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initNavigationBar();
  initContentView();
}

void TransferViewController::initNavigationBar() {
  setTitle(kTitle);
  // The screen may be shown without a navigation stack; then the bar styling is skipped and the
  // rest still runs.
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18), true);
  }
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 236));
  auto self = sharedFromThisAs<TransferViewController>();
  auto backItem = backArrowItem(ui::BarButtonItem::targetAction(self, &TransferViewController::butClick),
                                ui::BarButtonItem::Style::done);
  navigationItem()->setLeftBarButtonItem(backItem);
}

void TransferViewController::initContentView() {
  const double w = view()->bounds().width();
  scrollView_ = ui::ScrollView::create(view()->frame());
  scrollView_->setBackgroundColor(ui::Color::clearColor());
  scrollView_->setShowsVerticalScrollIndicator(false);

  auto panel = ui::View::create(ui::Rect(-1, -1, w + 2, 300));
  panel->setBackgroundColor(ui::Color::whiteColor());
  panel->layer().setBorderWidth(1);
  panel->layer().setBorderColor(ui::Color::rgb255(210, 210, 210));
  for (int i = 0; i < kRowCount; ++i)
    panel->addSubview(LeftTitleRightTitleIndex(kRows[i].title, kRows[i].value, i));
  // The final frame, 45 * 10 = 450 high, replaces the one given at creation. It must be set before
  // the bottom line and the button, since both are placed from it.
  panel->setFrame(ui::Rect(0, 0, w, kRowHeight * kRowCount));
  // The last row's own line starts 15 points in; this one lies at the same height, 449.5, and runs
  // from the left edge.
  auto bottom = ui::View::create(ui::Rect(0, panel->frame().height() - 0.5, w, 0.5));
  bottom->setBackgroundColor(kLine);
  panel->addSubview(bottom);

  // With the panel ending at 450, the button runs from 465 to 510.
  auto confirm = ui::Button::create(ui::Rect(15, panel->frame().maxY() + 15, w - 30, 45));
  confirm->setBackgroundColor(kRed);
  confirm->layer().setCornerRadius(2.5);
  confirm->setTitleForState("确认转让", ui::ControlState::normal);
  confirm->titleLabel()->setFont(ui::Font::systemFontOfSize(18));

  // The text's measured width becomes the label's width, so halving the remaining space centres
  // it: 132 in a view 320 wide starts at 94.
  const double t = RowText::titleFont(kAgreement, 12);
  auto agreement = ui::Label::create(ui::Rect((w - t) / 2, confirm->frame().maxY() + 15, t, 12));
  ui::AttributedString link(kAgreement);
  link.addFont(ui::Font::systemFontOfSize(12), ui::Range{0, link.length()});
  link.addColor(ui::Color::rgb255(34, 104, 190), ui::Range{0, link.length()});
  // The first two characters, "了解", go back to dark after the blue has covered everything, so only
  // the agreement's name looks like a link.
  link.addColor(kDark, ui::Range{0, 2});
  agreement->setAttributedText(link);

  // The agreement line ends at 525 + 12 = 537, which makes the content 537 + 15 + 64 = 616 high
  // whatever the screen's height.
  scrollView_->setContentSize(ui::Size{w, agreement->frame().maxY() + 15 + 64});
  scrollView_->addSubview(agreement);
  scrollView_->addSubview(confirm);
  scrollView_->addSubview(panel);
  view()->addSubview(scrollView_);
}

// Makes one row of the panel, placed by its index. For the rate row it ignores the value and also
// sets numLabel_, which the stepper's actions need later.
std::shared_ptr<ui::View> TransferViewController::LeftTitleRightTitleIndex(const std::string& title,
                                                                           const std::string& value,
                                                                           int index) {
  const double w = view()->bounds().width();
  auto row = ui::View::create(ui::Rect(15, kRowHeight * index, w - 15, kRowHeight));
  row->setBackgroundColor(ui::Color::clearColor());
  auto caption = ui::Label::create(ui::Rect(0, 0, 100, kRowHeight));
  caption->setFont(ui::Font::systemFontOfSize(14));
  caption->setTextColor(kDark);
  caption->setText(title);
  row->addSubview(caption);
  const double rowWidth = row->frame().width();
  if (index == kRateRow) {
    // In a view 320 wide the row is 305 wide, so the stepper runs from 190 to 290 and ends 15
    // points short of the row's right edge, as the value labels do. The 7.5 centres its 30 points
    // in the row's 45.
    numLabel_ = discountRateViewWithFrame(ui::Rect(rowWidth - 115, 7.5, 100, 30));
    row->addSubview(numLabel_);
  } else {
    auto label = ui::Label::create(ui::Rect(100, 0, rowWidth - 115, kRowHeight));
    label->setTextAlignment(ui::TextAlignment::right);
    // Made only to count characters: the size of the std::string counts bytes, and "元" takes three
    // of them in UTF-8.
    ui::AttributedString styled(value);
    // The figures of the amount moved and the amount received stand out; their unit does not.
    const ui::Color figures = index == 5 || index == 9 ? kRed : kDark;
    // Drops one character for the unit: "131.462元" has 8, so 7 are red and the last is dark. The
    // check for zero keeps the unsigned subtraction from wrapping round on an empty value.
    label->setAttributedText(
        twoColours(value, styled.length() == 0 ? 0 : styled.length() - 1, figures, kDark));
    row->addSubview(label);
  }
  auto line = ui::View::create(ui::Rect(0, 44.5, w, 0.5));
  line->setBackgroundColor(kLine);
  row->addSubview(line);
  return row;
}

std::shared_ptr<ui::Label> TransferViewController::discountRateViewWithFrame(const ui::Rect& frame) {
  auto label = ui::Label::create(frame);
  // Starts from the stored rate, so steps taken before the view was loaded show up here.
  label->setText(rateText(rateTenths_));
  label->setFont(ui::Font::systemFontOfSize(14));
  label->setTextAlignment(ui::TextAlignment::center);
  label->setBackgroundColor(ui::Color::rgb255(227, 227, 227));
  // Half the height of 30, which rounds the ends fully; clipping makes the background follow that
  // shape.
  label->layer().setCornerRadius(15);
  label->setClipsToBounds(true);
  // The two buttons are children of this label, so it has to let touches through to them.
  label->setUserInteractionEnabled(true);
  auto self = sharedFromThisAs<TransferViewController>();
  // Captures by reference, which holds because it is called only within this method. Its 26-point
  // buttons with a radius of 13 are circles.
  const auto stepButton = [&](const char* title, double x, void (TransferViewController::*action)()) {
    auto button = ui::Button::create(ui::Rect(x, 2, 26, 26));
    button->setBackgroundColor(ui::Color::whiteColor());
    button->layer().setCornerRadius(13);
    button->setTitleForState(title, ui::ControlState::normal);
    button->setTitleColorForState(ui::Color::rgb255(53, 145, 64), ui::ControlState::normal);
    button->titleLabel()->setFont(ui::Font::systemFontOfSize(18));
    button->addTarget(self, action, ui::ControlEvents::touchUpInside);
    label->addSubview(button);
  };
  stepButton("-", 2, &TransferViewController::subNum);
  stepButton("+", frame.width() - 29, &TransferViewController::addNum);
  return label;
}

// Stops at 0, which also keeps rateText() away from negative counts.
void TransferViewController::subNum() {
  rateTenths_ = std::max(0, rateTenths_ - 1);
  showRate();
}

// One press adds 0.1 %, up to 100 %. Counting in integers avoids the rounding errors that adding
// 0.1 again and again would gather.
void TransferViewController::addNum() {
  rateTenths_ = std::min(kMaxRateTenths, rateTenths_ + 1);
  showRate();
}

void TransferViewController::showRate() {
  // The label exists only once the content is built; before that the new rate is kept and nothing
  // is drawn.
  if (numLabel_) numLabel_->setText(rateText(rateTenths_));
}

void TransferViewController::butClick() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
