/*
 * Shows one risk-control entry, either as a styled paragraph or as a server picture that a tap
 * enlarges. The constructor adds both views without content; setModel then fills the one that the
 * entry's type calls for. The static paragraph helper does the text styling and sizing, so a row
 * and its measured height come from the same rules.
 */
#include "invest/RiskControlCell.h"

#include "core/widgets/PictureButtonLabels.h"
#include "core/widgets/SJAvatarBrowser.h"
#include "invest/InvestCommon.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/GestureRecognizer.h"

std::shared_ptr<RiskControlCell> RiskControlCell::cellWithTableView(const std::shared_ptr<ui::TableView>&) {
  return std::make_shared<RiskControlCell>();
}

RiskControlCell::RiskControlCell() : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, "") {
  content1_ = ui::Label::create();
  image_ = ui::ImageView::create();
  // The picture has to accept touches for the tap recognizer added in setModel to work.
  image_->setUserInteractionEnabled(true);
  contentView()->addSubview(content1_);
  contentView()->addSubview(image_);
}

std::shared_ptr<ui::Label> RiskControlCell::paragraph(const std::string& text, double boxHeight) {
  // 15 points stay free on either side: a screen 320 wide gives lines of 290.
  auto label = ui::Label::create(ui::Rect(15, 10, ui::Screen::main().bounds().width() - 30, boxHeight));
  label->setNumberOfLines(0);
  label->setFont(ui::Font::systemFontOfSize(14));
  ui::AttributedString attributed(text);
  attributed.addLineSpacing(8, ui::Range{0, attributed.length()});
  label->setAttributedText(attributed);
  // The spacing and font must be set before this, since they decide the fitted height.
  label->sizeToFit();
  return label;
}

void RiskControlCell::setModel(const RiskControlModel& model) {
  // A row of text is read as its text; the picture has none to read.
  setAccessibilityLabel(model.type == 0 ? "" : PictureButtonLabels::kPapersPicture);
  if (model.type == 0) {
    // A throwaway label does the measuring; its frame and styled text are then copied to the
    // visible one. The 100 is just the starting height before the fit.
    auto measured = paragraph(model.string, 100);
    content1_->setFrame(measured->frame());
    content1_->setNumberOfLines(0);
    content1_->setFont(ui::Font::systemFontOfSize(14));
    content1_->setAttributedText(measured->attributedText());
    return;
  }
  image_->setContentMode(ui::ContentMode::scaleToFill);
  image_->setFrame(ui::Rect(15, 5, ui::Screen::main().bounds().width() - 30, 210));
  InvestCommon::loadServerImage(image_, model.string);
  // setModel may run more than once on a cell; this test keeps a second recognizer from being
  // added.
  if (image_->gestureRecognizers().empty()) {
    // The cell owns the picture, which owns the recognizer and its closure, so a strong pointer
    // would form a cycle. weak_from_this is still empty during construction, so this cannot move
    // to the constructor.
    std::weak_ptr<ui::View> weak = weak_from_this();
    image_->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
      if (auto self = std::static_pointer_cast<RiskControlCell>(weak.lock())) self->magnifyImage();
    }));
  }
}

void RiskControlCell::magnifyImage() {
  SJAvatarBrowser::showImage(image_);
}
