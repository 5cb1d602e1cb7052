#pragma once

#include <memory>

#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

// The strip a record list puts above its empty table: a grey, centred "暂无记录".
class NoDataView : public ui::View {
 public:
  // At the top left, as wide as the screen and 50/710 of its height.
  static std::shared_ptr<NoDataView> defaultView();
  static std::shared_ptr<NoDataView> create(ui::Rect frame = {});
  explicit NoDataView(ui::Rect frame = {});

  const std::shared_ptr<ui::Label>& label() const { return label_; }
  void setLabel(std::shared_ptr<ui::Label> label) { label_ = std::move(label); }

 private:
  std::shared_ptr<ui::Label> label_;
};
