/*
 * Draws one task or welfare item as a card. Both build methods go through fill and differ only in
 * the background they pass: one derives it from the item's state, the other uses a fixed one.
 * State and amount are compared as text, so "0" matches but "00" would not.
 */
#include "content/MyTaskCell.h"

#include "core/api/ServerAddress.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/web/ImageViewWebCache.h"

namespace {

constexpr const char* kDone = "beijingtu";
constexpr const char* kPending = "weiwanchen";

std::shared_ptr<ui::Label> cardLabel(double size) {
  auto label = ui::Label::create();
  label->setTextColor(ui::Color::whiteColor());
  label->setTextAlignment(ui::TextAlignment::center);
  label->setFont(ui::Font::boldSystemFontOfSize(size));
  return label;
}

}  // namespace

MyTaskCell::MyTaskCell(ui::Rect frame, const std::string& reuseIdentifier)
    : ui::CollectionViewCell(frame, reuseIdentifier) {
  backImg_ = ui::ImageView::create();
  backImg_->setUserInteractionEnabled(true);
  mainImg_ = ui::ImageView::create();
  mainImg_->setUserInteractionEnabled(true);
  // Half of the 53 by 53 frame given in layoutSubviews, which makes the picture a circle. The
  // radius has to change with that size, and clipping must be on for the picture to be cut to it.
  mainImg_->layer().setCornerRadius(26.5);
  mainImg_->setClipsToBounds(true);
  mainImg_->layer().setBorderWidth(1);
  mainImg_->layer().setBorderColor(ui::Color::rgb255(0xF5, 0xF0, 0xEC));
  typeTitle_ = cardLabel(14);
  money_ = cardLabel(14);
  progressTime_ = cardLabel(12);
  // The background is added first so that it lies beneath the picture and the texts.
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{backImg_, mainImg_, typeTitle_,
                                                                           money_, progressTime_})
    contentView()->addSubview(view);
}

// Only a running task ("0") looks at the amount: with amount "0" it reads "新手任务", otherwise a
// taskDay of "12" gives "进度: 12天/30天". A status outside "0" to "4", an empty one included, ends at
// the last line.
std::string MyTaskCell::progressTextOf(const MyTeskModel& model) {
  if (model.status == "0") return model.taskAmount == "0" ? "新手任务" : "进度: " + model.taskDay + "天/30天";
  if (model.status == "1") return "任务完成";
  if (model.status == "2") return "已经提交任务";
  if (model.status == "3") return "已经奖励用户";
  if (model.status == "4") return "任务失效";
  return "奖励已用";
}

// The amount matters only for status "2" and for codes outside "0" to "4", and it works in
// opposite directions there: without an amount, "2" takes kDone while the other codes take
// kPending.
std::string MyTaskCell::taskBackgroundOf(const MyTeskModel& model) {
  const bool noAmount = model.taskAmount == "0";
  if (model.status == "1") return kDone;
  if (model.status == "2") return noAmount ? kDone : kPending;
  if (model.status == "0" || model.status == "3" || model.status == "4") return kPending;
  return noAmount ? kPending : kDone;
}

void MyTaskCell::buildModel(const MyTeskModel& model) {
  fill(model, taskBackgroundOf(model));
}

void MyTaskCell::buildMyTaskCellModel(const MyTeskModel& model) {
  fill(model, kDone);
}

// Sets the images and all three texts anew on each call, so a reused card keeps nothing of the
// item it showed before.
void MyTaskCell::fill(const MyTeskModel& model, const std::string& background) {
  backgroundName_ = background;
  backImg_->setImage(ui::Image::named(background));
  progressTime_->setText(progressTextOf(model));
  // An item without a money amount shows name and reward as sent. Otherwise the name gets "劵"
  // after it and the reward a currency sign, so "50" reads "￥50".
  if (model.taskAmount == "0") {
    typeTitle_->setText(model.name);
    money_->setText(model.reward);
  } else {
    typeTitle_->setText(model.name + "劵");
    money_->setText("￥" + model.reward);
  }
  // A path that would leave the API host shows the placeholder only.
  ui::ImageViewWebCache::setImageWithURL(mainImg_, absoluteServerAddress(model.photo),
                                         ui::Image::named("gonggong"));
}

// Each frame is placed from the one above it, so the order of these lines matters. The picture
// ends at y 65.5, the title runs from 72 to 86, the reward from 101 to 116 and the state from 119
// to 133, within the card height of 136.5.
void MyTaskCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const auto bounds = contentView()->bounds();
  const double width = bounds.width();
  backImg_->setFrame(bounds);
  mainImg_->setFrame(ui::Rect((width - 53) / 2, 12.5, 53, 53));
  typeTitle_->setFrame(ui::Rect(0, mainImg_->frame().maxY() + 6.5, width, 14));
  money_->setFrame(ui::Rect(0, typeTitle_->frame().maxY() + 15, width, 15));
  progressTime_->setFrame(ui::Rect(0, money_->frame().maxY() + 3, width, 14));
}
