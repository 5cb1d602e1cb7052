#pragma once

#include <memory>

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

class markDetailModel;

// One entry of a loan's description: a text, or a picture that a tap enlarges. Rows are never reused,
// so no row shows another row's leftovers.
class markDetailCell : public ui::TableViewCell {
 public:
  static std::shared_ptr<markDetailCell> cellWithTableView(const std::shared_ptr<ui::TableView>& tableView);
  markDetailCell();

  void setModel(std::shared_ptr<markDetailModel> model);
  const std::shared_ptr<markDetailModel>& model() const { return model_; }
  void magnifyImage();
  const std::shared_ptr<ui::Label>& content1() const { return content1_; }
  const std::shared_ptr<ui::ImageView>& image() const { return image_; }

 private:
  std::shared_ptr<ui::Label> content1_;
  std::shared_ptr<ui::ImageView> image_;
  void settingData();
  void settingFrame();

  std::shared_ptr<markDetailModel> model_;
};
