/*
 * Shows one entry as wrapped text or as a picture, depending on the model's type. The constructor
 * builds both views but adds neither. setModel then runs settingData, which sets the spoken label
 * and loads the picture, and settingFrame, which places and adds the one view needed.
 */
#include "invest/markDetailCell.h"

#include "core/widgets/PictureButtonLabels.h"
#include "core/widgets/SJAvatarBrowser.h"
#include "invest/InvestCommon.h"
#include "invest/markDetailModel.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/GestureRecognizer.h"

// The table is ignored and a new cell is made each time. settingFrame adds views and removes none,
// so a cell going from text to picture would show both.
std::shared_ptr<markDetailCell> markDetailCell::cellWithTableView(const std::shared_ptr<ui::TableView>&) {
  return std::make_shared<markDetailCell>();
}

markDetailCell::markDetailCell() : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, "") {
  content1_ = ui::Label::create();
  content1_->setNumberOfLines(0);
  content1_->setFont(ui::Font::systemFontOfSize(14));
  image_ = ui::ImageView::create();
  image_->setContentMode(ui::ContentMode::scaleToFill);
  // The tap added in settingData needs the image view to accept touches.
  image_->setUserInteractionEnabled(true);
}

void markDetailCell::setModel(std::shared_ptr<markDetailModel> model) {
  model_ = std::move(model);
  settingData();
  settingFrame();
}

void markDetailCell::settingData() {
  const bool picture = model_ && model_->type() == markDetailModel::kPicture;
  // A row of text is read as its text; the picture has none to read.
  setAccessibilityLabel(picture ? PictureButtonLabels::kPapersPicture : "");
  if (!picture) return;
  // Setting a second picture model must not add a second recognizer, or one tap would open the
  // picture twice.
  if (image_->gestureRecognizers().empty()) {
    // The image view belongs to the cell and holds this closure, so a strong pointer would form a
    // cycle and keep the cell alive.
    std::weak_ptr<ui::View> weak = weak_from_this();
    image_->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
      if (auto self = std::static_pointer_cast<markDetailCell>(weak.lock())) self->magnifyImage();
    }));
  }
  InvestCommon::loadServerImage(image_, model_->content());
}

void markDetailCell::settingFrame() {
  if (!model_) return;
  // Leaves 15 points on each side: a screen 375 wide gives 345.
  const double width = ui::Screen::main().bounds().width() - 30;
  switch (model_->type()) {
    case markDetailModel::kText:
    case markDetailModel::kPlainDescription: {
      // The height of 10 is provisional; sizeToFit replaces it once the text and its line spacing
      // are set, so it has to come after them.
      content1_->setFrame(ui::Rect(15, 10, width, 10));
      ui::AttributedString text(model_->type() == markDetailModel::kText ? model_->content()
                                                                         : model_->describeStr1());
      text.addLineSpacing(8, ui::Range{0, text.length()});
      content1_->setAttributedText(text);
      content1_->sizeToFit();
      contentView()->addSubview(content1_);
      break;
    }
    case markDetailModel::kPicture:
      image_->setFrame(ui::Rect(15, 5, width, 210));
      contentView()->addSubview(image_);
      break;
    // An entry of another type adds no view and leaves the row blank.
    default:
      break;
  }
}

void markDetailCell::magnifyImage() {
  SJAvatarBrowser::showImage(image_);
}
