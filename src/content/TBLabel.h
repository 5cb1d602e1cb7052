#pragma once

#include <memory>

#include "platform/ui/views/Label.h"

// A figure over its caption, in a thin grey frame.
class TBLabel : public ui::Label {
 public:
  static std::shared_ptr<TBLabel> create(ui::Rect frame);
  explicit TBLabel(ui::Rect frame);

  const std::shared_ptr<ui::Label>& tLabel() const { return tLabel_; }
  const std::shared_ptr<ui::Label>& bLabel() const { return bLabel_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> tLabel_;
  std::shared_ptr<ui::Label> bLabel_;
};
