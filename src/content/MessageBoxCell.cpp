/*
 * Turns a message from the server into a record and shows that record in a table row. Filling a
 * cell only stores a copy and asks for a layout; the texts, frames and hidden marks are all set in
 * layoutSubviews. A change to the stored record is therefore not seen until the next layout pass.
 */
#include "content/MessageBoxCell.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/base/value.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"

MessageBox MessageBox::fromItem(const Json& item) {
  MessageBox box;
  box.titleName = base::textOf(item, "title");
  box.status = base::textOf(item, "read_status");
  box.content = base::textOf(item, "content");
  // The sending time sits in a nested object, in milliseconds: 1500000000000 / 1000 gives
  // 1500000000 seconds, the day "07-14" on a device set to UTC.
  const Json& time = base::objectOf(item, "time");
  if (time.contains("time"))
    box.timeStr = base::formatDate(base::doubleValue(time, "time") / 1000.0, "MM-dd");
  // The id is looked at as text first, to tell an absent one from a real number. Without this
  // check a message lacking an id could pass for one with a number.
  const auto id = base::textOf(item, "id");
  if (!id.empty()) box.messageId = base::integerValue(item, "id");
  return box;
}

MessageBoxCell::MessageBoxCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  statusImage_ = ui::ImageView::create(ui::Image::named("round_back"));
  selectImage_ = ui::ImageView::create(ui::Image::named("checkbox2_checked"));
  statusImage_->setAccessibilityLabel(kUnreadName);
  selectImage_->setAccessibilityLabel(kChosenName);
  titleName_ = ui::Label::create();
  titleName_->setFont(ui::Font::boldSystemFontOfSize(16));
  titleName_->setTextColor(ui::Color::blackColor());
  timeLabel_ = ui::Label::create();
  timeLabel_->setFont(ui::Font::boldSystemFontOfSize(14));
  timeLabel_->setTextColor(ui::Color::grayColor());
  timeLabel_->setTextAlignment(ui::TextAlignment::right);
  contentLabel_ = ui::Label::create();
  contentLabel_->setFont(ui::Font::systemFontOfSize(12));
  contentLabel_->setTextColor(ui::Color::grayColor());
  contentLabel_->setNumberOfLines(2);
  // The braced list needs a single element type, and image views and labels are different ones, so
  // each pointer is cast to the common View.
  for (const auto& v :
       {std::static_pointer_cast<ui::View>(statusImage_), std::static_pointer_cast<ui::View>(selectImage_),
        std::static_pointer_cast<ui::View>(titleName_), std::static_pointer_cast<ui::View>(timeLabel_),
        std::static_pointer_cast<ui::View>(contentLabel_)})
    contentView()->addSubview(v);
}

void MessageBoxCell::fillCellWithObject(const MessageBox& object) {
  object_ = object;
  setNeedsLayout();
}

void MessageBoxCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  statusImage_->setFrame(ui::Rect(13, 12, 12, 12));
  // Set on every layout, in both directions, because a reused cell may still carry the dot of the
  // message it showed before.
  statusImage_->setHidden(!object_.isUnread());
  selectImage_->setFrame(ui::Rect(11, 29, 24, 24));
  // While the table shows its selection circles, a row chosen by select-all is selected like any other
  // and its circle carries the mark; a second mark would only cover the start of the text.
  selectImage_->setHidden(object_.selectall != "1" || isEditing());
  titleName_->setFrame(ui::Rect(35, 8, 200, 20));
  titleName_->setText(object_.titleName);
  // The day keeps room for "MM-dd" while the editing controls narrow the row.
  const double timeX = std::min(250.0, width - 15 - kTimeWidth);
  // The label runs from timeX to 15 short of the right edge. At width 320, timeX is min(250, 255)
  // = 250 and the label is 55 wide; at width 280 it is min(250, 215) = 215 and the label keeps its
  // 50.
  timeLabel_->setFrame(ui::Rect(timeX, 8, width - 15 - timeX, 20));
  timeLabel_->setText(object_.timeStr);
  // Two lines of text fit between y 32 and y 72, inside the row height of 80.
  contentLabel_->setFrame(ui::Rect(35, 32, width - 15 - 35, 40));
  contentLabel_->setText(object_.content);
}
