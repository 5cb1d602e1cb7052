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
  const std::shared_ptr<ui::TextField>& calculateField() const { return calculateField_; }
  const std::shared_ptr<ui::Label>& earnings() const { return earnings_; }
  const std::shared_ptr<ui::Label>& earningsLabel() const { return earningsLabel_; }
  const std::shared_ptr<ui::Label>& earningNumber() const { return earningNumber_; }
  const std::shared_ptr<ui::Label>& financial() const { return financial_; }
  const std::shared_ptr<ui::Label>& financialTime() const { return financialTime_; }
  const std::shared_ptr<ui::Label>& expectedEarning() const { return expectedEarning_; }
  const std::shared_ptr<ui::Label>& expectedEarningNumber() const { return expectedEarningNumber_; }
  const std::shared_ptr<ui::Label>& Total() const { return Total_; }
  const std::shared_ptr<ui::Label>& TotalNumber() const { return TotalNumber_; }
  const std::shared_ptr<ui::ImageView>& backImage() const { return backImage_; }

 private:
  std::shared_ptr<ui::TextField> calculateField_;
  std::shared_ptr<ui::Label> earnings_;
  std::shared_ptr<ui::Label> earningsLabel_;
  std::shared_ptr<ui::Label> earningNumber_;
  std::shared_ptr<ui::Label> financial_;
  std::shared_ptr<ui::Label> financialTime_;
  std::shared_ptr<ui::Label> expectedEarning_;
  std::shared_ptr<ui::Label> expectedEarningNumber_;
  std::shared_ptr<ui::Label> Total_;
  std::shared_ptr<ui::Label> TotalNumber_;
  std::shared_ptr<ui::ImageView> backImage_;
  std::shared_ptr<FinancialModel> model1_;
  base::Observer textObserver_;
};
