#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/View.h"

class FinancialModel;

// The income calculator: an amount field over the product's rate and term, and the expected income and
// the total of principal and income, worked out again on every change of the amount. As the delegate of
// the tap that closes its opener's overlay it keeps taps on its field for the field.
class calculateView : public ui::View, public ui::GestureRecognizerDelegate {
 public:
  // What the field says when its text is no amount: the figures then show nothing.
  static constexpr const char* kWrongAmount = "输入的金额有误,请重新输入!";
  // Yuan below a thousand million, in cents: the figures stay exact to the cent in double precision.
  static constexpr std::size_t kLongestWhole = 9;
  static constexpr std::size_t kLongestFraction = 2;

  static std::shared_ptr<calculateView> create();
  calculateView();

  void setModel(std::shared_ptr<FinancialModel> model);
  const std::shared_ptr<FinancialModel>& model1() const { return model1_; }
  void layoutSubviews() override;
  void textFieldChanged();
  // The platform held typed text back from the field: its text is not what was typed, so no figures
  // show for it until the notice is answered or the text changes again.
  void typingRefused();
  void typingRefusalAnswered();
  bool isRefusalStanding() const { return refusalStands_; }
  bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                           const ui::Touch& touch) override;
  // What closes the calculator as a tap on the dim around it does. While the calculator is up it holds
  // the keys: Tab stays on it, and Escape (once no editing is left to end) closes it, never anything
  // beneath.
  void setCloseAction(std::function<void()> close) { close_ = std::move(close); }
  bool isAccessibilityModalByDefault() const override { return true; }
  bool accessibilityPerformEscape() override;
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
  // Figures of the field's text; sayWhy puts up the error when the text is no amount.
  void showFigures(bool sayWhy);

  base::Observer textObserver_;
  base::Observer refusedObserver_;
  base::Observer answeredObserver_;
  bool refusalStands_ = false;
  std::function<void()> close_;
};
