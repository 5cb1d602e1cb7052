#pragma once

#include <memory>
#include <vector>

#include "platform/base/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class companyInfoModel;
class CrrditorModel;

// The project tab of a company borrower: the company's registration data and the loan description.
class FinancialOtherViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The seven values of the company.
  void setInfoModel(const companyInfoModel& model);
  // The loan description; the page shows its content from here on.
  void setModel(const CrrditorModel& model);

  const std::shared_ptr<ui::ScrollView>& financialScrollView() const { return financialScrollView_; }
  double lowHight() const { return lowHight_; }
  const Json& finArray() const { return finArray_; }

  std::shared_ptr<ui::Label> borrowPersonLable, nameLable, businessLable, foundingTimeLable, companyAreaLable,
      legalPersonLable, registeredCapitalLabel, addressLable, borrowDetailsLable;

 private:
  void creatView();

  std::shared_ptr<ui::ScrollView> financialScrollView_;
  Json finArray_ = Json::array();
  double lowHight_ = 0;
};
