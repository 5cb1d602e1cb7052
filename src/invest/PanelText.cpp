/*
 * Makes, styles and measures panel texts, all in the system font, so a size from measure fits a
 * label given the same text and font size.
 */
#include "invest/PanelText.h"

#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMeasure.h"

namespace PanelText {

// The label has no frame yet; the caller sets one.
std::shared_ptr<ui::Label> label(const std::string& text, double fontSize, ui::TextAlignment alignment,
                                 std::optional<ui::Color> color) {
  auto label = ui::Label::create();
  label->setText(text);
  label->setFont(ui::Font::systemFontOfSize(fontSize));
  label->setTextAlignment(alignment);
  if (color) label->setTextColor(*color);
  return label;
}

void place(ui::Label& label, const ui::Rect& frame, const ui::Color& color) {
  label.setFrame(frame);
  // Replaces whatever size the label was made with.
  label.setFont(ui::Font::systemFontOfSize(12));
  label.setTextColor(color);
}

ui::Size measure(const std::string& text, double fontSize, double width) {
  // The height offered is limited to 300 points.
  return ui::TextMeasure::boundingRectWithSize(text, ui::Font::systemFontOfSize(fontSize),
                                               ui::Size{width, 300})
      .size;
}

}  // namespace PanelText
