#pragma once

#include <memory>

#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"

// A button showing a small white number over a white caption, for dark backgrounds.
class QDLLabel : public ui::Button {
 public:
  static std::shared_ptr<QDLLabel> create(ui::Rect frame = {});
  explicit QDLLabel(ui::Rect frame = {});

  const std::shared_ptr<ui::Label>& numLabel() const { return numLabel_; }
  const std::shared_ptr<ui::Label>& titleLbl() const { return titleLbl_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> numLabel_;
  std::shared_ptr<ui::Label> titleLbl_;
};
