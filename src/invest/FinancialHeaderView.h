#pragma once

#include <memory>
#include <string>

#include "platform/base/Json.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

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

  const std::shared_ptr<ui::ImageView>& iamge() const { return iamge_; }
  const std::shared_ptr<ui::Label>& label1() const { return label1_; }
  const std::shared_ptr<ui::Label>& label2() const { return label2_; }
  const std::shared_ptr<ui::Label>& label3() const { return label3_; }
  const std::shared_ptr<ui::Label>& label4() const { return label4_; }

 private:
  std::shared_ptr<ui::Label> label1_;
  std::shared_ptr<ui::Label> label2_;
  std::shared_ptr<ui::Label> label3_;
  std::shared_ptr<ui::Label> label4_;
  std::shared_ptr<ui::ImageView> iamge_;
};
