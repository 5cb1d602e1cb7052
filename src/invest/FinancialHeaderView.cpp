/*
 * Draws a picture with two text lines on it, the rate and the term. The constructor builds the
 * views without sizes, layoutSubviews places them, and showRateTerm writes the texts, so texts and
 * layout can arrive in either order.
 */
#include "invest/FinancialHeaderView.h"

#include "invest/InvestCommon.h"
#include "platform/base/value.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"

namespace {

// The figures between a two-character caption and a one-character unit stand out in `largeSize`.
ui::AttributedString emphasised(const std::string& text, double baseSize, double largeSize) {
  ui::AttributedString out(text);
  // The base font goes over the whole text first and the large one then replaces it in the middle;
  // the other order would wipe out the emphasis. "期限12月" has 5 characters, so the range starts at
  // 2 with length 2 and covers "12". With 3 characters or fewer nothing lies between, and the
  // check keeps the length from falling to zero or below.
  out.addFont(ui::Font::systemFontOfSize(baseSize), ui::Range{0, out.length()});
  if (out.length() > 3) out.addFont(ui::Font::systemFontOfSize(largeSize), ui::Range{2, out.length() - 3});
  return out;
}

}  // namespace

std::shared_ptr<FinancialHeaderView> FinancialHeaderView::create(ui::Rect frame) {
  return std::make_shared<FinancialHeaderView>(frame);
}

FinancialHeaderView::FinancialHeaderView(ui::Rect frame) : ui::View(frame) {
  iamge_ = ui::ImageView::create(ui::Image::named("Financial-AD"));
  label1_ = ui::Label::create();
  label1_->setTextAlignment(ui::TextAlignment::center);
  label1_->setTextColor(ui::Color::whiteColor());
  label1_->setFont(ui::Font::systemFontOfSize(30));
  label2_ = ui::Label::create();
  label2_->setTextAlignment(ui::TextAlignment::center);
  label2_->setTextColor(ui::Color::whiteColor());
  label2_->setFont(ui::Font::systemFontOfSize(15));
  label2_->setBackgroundColor(ui::Color::rgb255(0xEF, 0x57, 0x29));
  label3_ = ui::Label::create();
  label4_ = ui::Label::create();
  // The labels are children of the picture, so their frames count from its corner.
  iamge_->addSubview(label1_);
  iamge_->addSubview(label2_);
  addSubview(iamge_);
}

void FinancialHeaderView::layoutSubviews() {
  ui::View::layoutSubviews();
  iamge_->setFrame(InvestCommon::scaledRect(0, 0, 320, 240));
  label1_->setFrame(InvestCommon::scaledRect(0, 74, 320, 76));
  // Ends at 190 + 50 = 240, flush with the bottom of the picture.
  label2_->setFrame(InvestCommon::scaledRect(0, 190, 320, 50));
}

void FinancialHeaderView::showRateTerm(const std::string& aprStr, const Json& periodUnit,
                                       const std::string& period) {
  label1_->setAttributedText(emphasised("年化" + aprStr, 30, 100));
  // The picture shows the rate after 年化 and without its unit; the reader says what it is, and the unit.
  label1_->readWithCaption("年化收益率", "%", "年化");
  const int unit = base::intValue(periodUnit);
  const char* unitText = unit == -1 ? "年" : unit == 0 ? "月" : "天";
  // A period of "3" with unit 0 reads "期限3月".
  label2_->setAttributedText(emphasised("期限" + period + unitText, 15, 30));
}
