#pragma once

#include <memory>

#include "platform/base/Json.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/ScrollView.h"

// The risk-control page: text blocks and pictures of the loan information's "riskList", one under the
// other in the order given.
class FinancialTwoViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
  // Lays the page out once; the scroll view joins the page here.
  void setArray(const Json& array);

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  double lowHight() const { return lowHight_; }

 private:
  std::shared_ptr<ui::ScrollView> scrollView_;
  double lowHight_ = 0;
};
