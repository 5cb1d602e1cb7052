#include "core/widgets/NoDataView.h"

#include "platform/ui/graphics/Screen.h"

std::shared_ptr<NoDataView> NoDataView::defaultView() {
  const ui::Rect screen = ui::Screen::main().bounds();
  return create(ui::Rect(0, 0, screen.width(), screen.height() * 50 / 710));
}

std::shared_ptr<NoDataView> NoDataView::create(ui::Rect frame) {
  return std::make_shared<NoDataView>(frame);
}

NoDataView::NoDataView(ui::Rect frame) : ui::View(frame) {
  // The label covers the view itself, wherever the view is placed in its superview.
  label_ = ui::Label::create(bounds());
  label_->setText("暂无记录");
  label_->setTextAlignment(ui::TextAlignment::center);
  label_->setTextColor(ui::Color::rgb255(170, 169, 169));
  addSubview(label_);
}
