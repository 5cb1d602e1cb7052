#pragma once

#include <memory>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

class FinancialModel;

// The income calculator: an amount field over the product's rate and term, and the expected income and
// the total of principal and income, worked out again on every change of the amount.
class calculateView : public ui::View {
 public:
  static std::shared_ptr<calculateView> create();
  calculateView();

  void setModel(std::shared_ptr<FinancialModel> model);
  const std::shared_ptr<FinancialModel>& model1() const { return model1_; }
  void layoutSubviews() override;
  void textFieldChanged();

  std::shared_ptr<ui::TextField> calculateField;
  std::shared_ptr<ui::Label> earnings, earningsLabel, earningNumber, financial, financialTime,
      expectedEarning, expectedEarningNumber, Total, TotalNumber;
  std::shared_ptr<ui::ImageView> backImage;

 private:
  std::shared_ptr<FinancialModel> model1_;
  base::Observer textObserver_;
};
