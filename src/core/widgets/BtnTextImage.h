#pragma once

#include <memory>
#include <string>

#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

// A button of a white caption followed by a 14-point icon (the registration screen's referral-code
// row). Each layout pass shrinks the button to its content around its centre.
class BtnTextImage : public ui::Button {
 public:
  static std::shared_ptr<BtnTextImage> create(ui::Rect frame = {});
  explicit BtnTextImage(ui::Rect frame = {});

  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::ImageView>& iconImg() const { return iconImg_; }
  const std::string& textName() const { return textName_; }
  void setTextName(const std::string& textName);

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::ImageView> iconImg_;
  std::string textName_;
};
