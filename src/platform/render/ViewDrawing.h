#pragma once

#include "platform/render/Canvas.h"
#include "platform/ui/View.h"

namespace render {

// What one view paints of its own, in its bounds coordinates, by its kind: a label's text, an image
// view's image, a control's face. Backgrounds, borders, clipping and subviews are the painter's.
void drawContent(Canvas& canvas, const ui::View& view);
// What a view paints above its subviews: a table's row separators.
void drawOverlay(Canvas& canvas, const ui::View& view);

}  // namespace render
