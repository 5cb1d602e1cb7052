/*
 * Sets the frames, fonts and colours of a product row's parts. The heading has fixed places, the
 * badges scale with the screen, and the rest follows the row's own bounds, which must be set
 * beforehand.
 */
#include "invest/ProductRowLayout.h"

#include "invest/RowText.h"
#include "platform/ui/text/Font.h"

namespace ProductRowLayout {

namespace {

const ui::Color kCaption = ui::Color::rgb255(170, 169, 169);
const ui::Color kLine = ui::Color::rgb255(220, 220, 220);

}  // namespace

void layOutHeading(ui::Label& title, ui::Label& minMoney) {
  title.setFrame(ui::Rect(15, 15, 200, 16));
  title.setFont(ui::Font::systemFontOfSize(16));
  title.setTextColor(ui::Color::blackColor());
  title.setTextAlignment(ui::TextAlignment::left);

  // Hung below the title: 15 + 16 + 5 puts it at 36.
  minMoney.setFrame(ui::Rect(15, title.frame().maxY() + 5, 200, 14));
  minMoney.setFont(ui::Font::systemFontOfSize(14));
  minMoney.setTextColor(kCaption);
  minMoney.setTextAlignment(ui::TextAlignment::left);
}

void layOutFrame(ui::TableViewCell& row, const std::shared_ptr<IdentifyView>& left,
                 const std::shared_ptr<IdentifyView>& right, ProgressView& progress, ui::ImageView& stamp,
                 ui::View& topLine, ui::View& bottomLine) {
  const double w = row.bounds().width(), h = row.bounds().height();
  const double sw = RowText::screenWidth(), sh = RowText::screenHeight();
  // At the screen's scale, whatever the row's width.
  const double badgeW = 36 * sw / 320, badgeH = 38 * sh / 568;
  // The right badge goes first because the left one is measured from its edge. On a 320-point
  // screen the right one starts at 320 - 15 - 36 = 269 and the left one at 269 - 15 - 36 = 218.
  RowText::setUpBadge(*right, ui::Rect(sw - 15 * sw / 320 - badgeW, 0, badgeW, badgeH), "borrow_safeguard",
                      "本息\n保障");
  RowText::setUpBadge(*left, ui::Rect(right->frame().minX() - 15 * sw / 320 - badgeW, 0, badgeW, badgeH),
                      "Invest_borrow", "信用\n借款");
  row.addSubview(right);
  row.addSubview(left);

  // Fills the bottom right corner: in a row of 320 by 150 it starts at 189, 70.
  progress.setFrame(ui::Rect(w - 131, h - 80, 131, 80));
  // Half its 90 points off the middle each way, which centres it.
  stamp.setFrame(ui::Rect(w / 2 - 45, h / 2 - 45, 90, 90));
  topLine.setFrame(ui::Rect(0, 0, w, 0.5));
  topLine.setBackgroundColor(kLine);
  // Starts half a point above the lower edge to stay inside the row.
  bottomLine.setFrame(ui::Rect(0, h - 0.5, w, 0.5));
  bottomLine.setBackgroundColor(kLine);
}

}  // namespace ProductRowLayout
