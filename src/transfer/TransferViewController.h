#pragma once

#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"

// The transfer confirmation form "转让债权": ten rows of a claim's figures with a stepper for the
// discount rate, the "确认转让" button and the line of the transfer service agreement. The figures are
// the form's own sample; the button and the agreement line lead nowhere yet, and the rate changes only
// its own label. Pushed onto a navigation stack, it leaves by popping.
class TransferViewController : public ui::ViewController {
 public:
  static constexpr const char* kTitle = "转让债权";
  static constexpr int kRowCount = 10;
  static constexpr int kRateRow = 6;
  // The rate is counted in whole tenths of a per cent, from 0 to 100 %.
  static constexpr int kMaxRateTenths = 1000;

  static std::shared_ptr<TransferViewController> create();

  void viewDidLoad() override;

  void subNum();
  void addNum();
  void butClick();

  double rateNum() const { return rateTenths_ / 10.0; }
  const std::shared_ptr<ui::Label>& numLabel() const { return numLabel_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  // "%.1f%%" of the rate.
  static std::string rateText(int tenths);

 private:
  void initNavigationBar();
  void initContentView();
  std::shared_ptr<ui::View> LeftTitleRightTitleIndex(const std::string& title, const std::string& value,
                                                     int index);
  std::shared_ptr<ui::Label> discountRateViewWithFrame(const ui::Rect& frame);
  void showRate();

  int rateTenths_ = 0;
  std::shared_ptr<ui::Label> numLabel_;
  std::shared_ptr<ui::ScrollView> scrollView_;
};
