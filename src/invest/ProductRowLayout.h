#pragma once

#include <memory>

#include "core/widgets/IdentifyView.h"
#include "core/widgets/ProgressView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

// The frame shared by the rows of the product and claim lists.
namespace ProductRowLayout {

// The title on top and the minimum amount under it.
void layOutHeading(ui::Label& title, ui::Label& minMoney);

// The two badges in the top corner (on the row itself, above its content view), the progress in the
// bottom corner, the stamp in the middle and the lines along the top and the foot of the row.
void layOutFrame(ui::TableViewCell& row, const std::shared_ptr<IdentifyView>& left,
                 const std::shared_ptr<IdentifyView>& right, ProgressView& progress, ui::ImageView& stamp,
                 ui::View& topLine, ui::View& bottomLine);

}  // namespace ProductRowLayout
