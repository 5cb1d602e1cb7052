#pragma once

#include "platform/render/Canvas.h"
#include "platform/ui/views/View.h"

namespace render {

// What one view paints of its own, in its bounds coordinates, by its kind: a label's text, an image
// view's image, a control's face. Backgrounds, borders, clipping and subviews are the painter's.
void drawContent(Canvas& canvas, const ui::View& view);
// What a view paints above its subviews: a table's row separators.
void drawOverlay(Canvas& canvas, const ui::View& view);

// The colour of a part of a control drawn in `view`: as designed, or under high contrast far enough
// from what is behind the view (Color.h: controlColorOn).
ui::Color controlPartColor(const ui::Color& color, const ui::View& view);
// Whether a border round `view` is a control's edge: a control's own, an input's, or a box's round a
// field. Other borders are decoration and keep their colour.
bool edgesAControl(const ui::View& view);

}  // namespace render
