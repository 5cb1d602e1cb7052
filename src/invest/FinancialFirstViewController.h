#pragma once

#include <memory>

#include "platform/base/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class CrrditorModel;

// The project tab of a personal borrower: the person's data in two columns and the loan description.
class FinancialFirstViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Writes the eight values and the loan description; the page shows its content from here on.
  void setModel(const CrrditorModel& model);

  const std::shared_ptr<ui::ScrollView>& financialScrollView() const { return financialScrollView_; }
  double lowHight() const { return lowHight_; }
  const Json& finArray() const { return finArray_; }

  std::shared_ptr<ui::Label> borrowPersonLable, realNameLable, sexLable, ageLable, educationLable,
      maritalLable, cityLable, carLable, hostLabel, borrowDetailsLable;

 private:
  void creatView();

  std::shared_ptr<ui::ScrollView> financialScrollView_;
  Json finArray_ = Json::array();
  double lowHight_ = 0;
};
