/*
 * Builds, fills and places the views of one help tile. The constructor creates them once,
 * setCategory refills them whenever the cell is given a category, and layoutSubviews derives the
 * frames from the current width and bar image. The button tags carry the meaning of a tap,
 * negative for a category and otherwise a topic id, so the owner can serve all the buttons with
 * one handler.
 */
#include "content/HelpAndFeedbackCell.h"

#include "platform/base/Text.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"

HelpAndFeedbackCell::HelpAndFeedbackCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  setBackgroundColor(ui::Color::rgb255(0xDC, 0xDC, 0xDC));
  contentView()->setBackgroundColor(ui::Color::rgb255(0xDC, 0xDC, 0xDC));
  setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  colorView_ = ui::ImageView::create();
  mainBtn_ = ui::Button::create();
  mainBtn_->setBackgroundColor(ui::Color::whiteColor());
  iconImg_ = ui::ImageView::create();
  iconName_ = ui::Label::create();
  iconName_->setTextAlignment(ui::TextAlignment::center);
  iconName_->setFont(ui::Font::systemFontOfSize(12));
  mainBtn_->addSubview(iconImg_);
  mainBtn_->addSubview(iconName_);
  contentView()->addSubview(colorView_);
  contentView()->addSubview(mainBtn_);
  for (auto& topic : topics_) {
    topic = ui::Button::create();
    topic->setBackgroundColor(ui::Color::whiteColor());
    topic->setTitleColorForState(ui::Color::blackColor(), ui::ControlState::normal);
    topic->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
    contentView()->addSubview(topic);
  }
}

// The limit itself still fits: a title of length 6 comes back whole, one of length 7 as its first
// 6 and "...".
std::string HelpAndFeedbackCell::shownTitle(const std::string& title) {
  if (base::nsLength(title) <= static_cast<std::size_t>(kTitleLength)) return title;
  return base::nsSubstring(title, 0, kTitleLength) + "...";
}

void HelpAndFeedbackCell::setCategory(const HelpAndFeedbackModel& category, int section) {
  // One index serves both image arrays, which keeps bar and icon paired: section 7 gives 7 % 5 =
  // 2, the "yellow" bar with the "money" icon. The section must not be negative, as the cast would
  // turn it into a huge number.
  const std::size_t look = static_cast<std::size_t>(section) % kBarImages.size();
  colorView_->setImage(ui::Image::named(kBarImages[look]));
  iconImg_->setImage(ui::Image::named(kIconImages[look]));
  iconName_->setText(category.typeName);
  // The category's name is a label inside the button; screen readers read the button by it.
  mainBtn_->setAccessibilityLabel(category.typeName);
  // The added 1 keeps section 0 apart from a topic with id 0: its tag is -1.
  mainBtn_->setTag(-(section + 1));
  // A category with fewer topics shows what it has; the spare buttons go.
  for (int i = 0; i < kTopicCount; ++i) {
    const auto& button = topics_[i];
    const bool shown = i < static_cast<int>(category.detail.size());
    button->setHidden(!shown);
    // Hidden buttons are cleared too, so a reused cell keeps no title of its former category.
    // `shown` also guards the index into detail.
    button->setTitleForState(shown ? shownTitle(category.detail[i].title) : std::string(),
                             ui::ControlState::normal);
    // The picture cuts a long title; the reader says it whole.
    button->setAccessibilityLabel(shown ? category.detail[i].title : std::string());
    // Negative tags name categories: a topic with a negative id has no page to open.
    const bool opens = shown && category.detail[i].hasID && category.detail[i].ID >= 0;
    button->setTag(opens ? category.detail[i].ID : kNoTopicTag);
  }
  // The new bar image may differ in width, and the large button starts where the bar ends.
  setNeedsLayout();
}

void HelpAndFeedbackCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  // Three equal columns and two 1-point gaps: a width of 320 gives 106 each, with the topics at
  // 107 to 213 and 214 to 320.
  const double c = (w - 2) / 3;
  const ui::Size bar = colorView_->image() ? colorView_->image()->size() : ui::Size{};
  colorView_->setFrame(ui::Rect(0, 0, bar.width * 0.5, bar.height * 0.5));
  mainBtn_->setFrame(ui::Rect(bar.width * 0.5, 0, c - bar.width * 0.5, kHeight));
  const double iconWidth = iconImg_->image() ? iconImg_->image()->size().width : 0;
  iconImg_->setFrame(ui::Rect((mainBtn_->bounds().width() - iconWidth * 0.5) / 2, 18, 30, 30));
  iconName_->setFrame(ui::Rect(0, iconImg_->frame().maxY() + 9, mainBtn_->bounds().width(), 12));
  topics_[0]->setFrame(ui::Rect(c + 1, 0, c, 40));
  topics_[1]->setFrame(ui::Rect(topics_[0]->frame().maxX() + 1, 0, c, 40));
  // The second row runs from 41 to 81, which is exactly kHeight; the row heights and that constant
  // have to change together.
  topics_[2]->setFrame(ui::Rect(c + 1, 41, c, 40));
  topics_[3]->setFrame(ui::Rect(topics_[2]->frame().maxX() + 1, 41, c, 40));
}
