#pragma once

#include <memory>
#include <string>

#include "platform/base/Json.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The banner of the pushed product detail: the annual rate and the term in white over a picture.
class FinancialHeaderView : public ui::View {
 public:
  static std::shared_ptr<FinancialHeaderView> create(ui::Rect frame = {});
  explicit FinancialHeaderView(ui::Rect frame = {});

  // Reads the record's `aprStr`, `periodUnit` (-1 years, 0 months, anything else days) and `period`.
  template <class Model>
  void setModel(const Model& model) {
    showRateTerm(model.aprStr(), model.periodUnit(), model.period());
  }
  void showRateTerm(const std::string& aprStr, const Json& periodUnit, const std::string& period);
  void layoutSubviews() override;

  std::shared_ptr<ui::ImageView> iamge;
  std::shared_ptr<ui::Label> label1, label2, label3, label4;
};
