#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/Label.h"

// The captions and figures of the detail panels: labels in the system font, and the room a text takes.
namespace PanelText {

// A label showing text in the system font of fontSize; without color it keeps the label's own.
std::shared_ptr<ui::Label> label(const std::string& text, double fontSize, ui::TextAlignment alignment,
                                 std::optional<ui::Color> color);

// Places a panel's caption or figure: the frame, the 12-point system font and the colour.
void place(ui::Label& label, const ui::Rect& frame, const ui::Color& color);

// The size text takes in the system font of fontSize when wrapped at width.
ui::Size measure(const std::string& text, double fontSize, double width);

}  // namespace PanelText
