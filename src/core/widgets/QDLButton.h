#pragma once

#include <memory>

#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

// A button with a small icon over a one-line caption (the account tab's automatic-bidding button). The
// caller gives the icon its image and the caption its text and colour.
class QDLButton : public ui::Button {
 public:
  static std::shared_ptr<QDLButton> create(ui::Rect frame = {});
  explicit QDLButton(ui::Rect frame = {});

  const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
  const std::shared_ptr<ui::Label>& titleL() const { return titleL_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> titleL_;
};
