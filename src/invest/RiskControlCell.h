#pragma once

#include <memory>
#include <string>

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

// One risk-control entry of a loan: a paragraph (type 0) or a picture (type 1, `string` is its path on
// the server); other kinds show nothing.
struct RiskControlModel {
  long type = 0;
  std::string string;
  std::string image;
};

// A risk-control row. Rows are never reused, so a row never shows another entry's leftovers.
class RiskControlCell : public ui::TableViewCell {
 public:
  static std::shared_ptr<RiskControlCell> cellWithTableView(const std::shared_ptr<ui::TableView>& tableView);
  RiskControlCell();

  void setModel(const RiskControlModel& model);
  void magnifyImage();

  const std::shared_ptr<ui::Label>& content1() const { return content1_; }
  const std::shared_ptr<ui::ImageView>& image() const { return image_; }

  // The label a paragraph is shown in, `boxHeight` tall before it is sized to its text; the screen
  // measures rows with the same label.
  static std::shared_ptr<ui::Label> paragraph(const std::string& text, double boxHeight);

 private:
  std::shared_ptr<ui::Label> content1_;
  std::shared_ptr<ui::ImageView> image_;
};
