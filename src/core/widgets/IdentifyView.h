#pragma once

#include <memory>

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

// The small badge of product and transfer rows: an image with a short two-line title over it. Rows
// take it from its layout file (loadFromNib), then set its frame, image, text and font.
class IdentifyView : public ui::View {
 public:
  // The first object of the layout file "IdentifyView": a badge of the layout's size whose image fills
  // it and whose title is centred over the image, both following the badge's size.
  static std::shared_ptr<IdentifyView> loadFromNib();
  explicit IdentifyView(ui::Rect frame = {});

  static constexpr ui::Size kNibSize{36, 38};

  const std::shared_ptr<ui::ImageView>& backImg() const { return backImg_; }
  void setBackImg(std::shared_ptr<ui::ImageView> view) { backImg_ = std::move(view); }
  const std::shared_ptr<ui::Label>& titleName() const { return titleName_; }
  void setTitleName(std::shared_ptr<ui::Label> label) { titleName_ = std::move(label); }

 private:
  std::shared_ptr<ui::ImageView> backImg_;
  std::shared_ptr<ui::Label> titleName_;
};
