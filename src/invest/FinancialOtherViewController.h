/*
 * Declares a page that loads nothing itself: its owner passes in the company's record and the
 * borrower's record, each through its own setter, after the view has loaded. Until then the label
 * getters return null. The two setters touch different parts of the page, so neither depends on
 * the other having run.
 */
#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"

// Both models are only passed by reference, so declarations are enough here.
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
  // Where the loan description ends, which is also the scroll height; 0 until setModel runs, and
  // setInfoModel does not change it.
  double lowHight() const { return lowHight_; }
  const Json& finArray() const { return finArray_; }
  const std::shared_ptr<ui::Label>& borrowPersonLable() const { return borrowPersonLable_; }
  const std::shared_ptr<ui::Label>& nameLable() const { return nameLable_; }
  const std::shared_ptr<ui::Label>& businessLable() const { return businessLable_; }
  const std::shared_ptr<ui::Label>& foundingTimeLable() const { return foundingTimeLable_; }
  const std::shared_ptr<ui::Label>& companyAreaLable() const { return companyAreaLable_; }
  const std::shared_ptr<ui::Label>& legalPersonLable() const { return legalPersonLable_; }
  const std::shared_ptr<ui::Label>& registeredCapitalLabel() const { return registeredCapitalLabel_; }
  const std::shared_ptr<ui::Label>& addressLable() const { return addressLable_; }
  const std::shared_ptr<ui::Label>& borrowDetailsLable() const { return borrowDetailsLable_; }

 private:
  std::shared_ptr<ui::Label> borrowPersonLable_;
  std::shared_ptr<ui::Label> nameLable_;
  std::shared_ptr<ui::Label> businessLable_;
  std::shared_ptr<ui::Label> foundingTimeLable_;
  std::shared_ptr<ui::Label> companyAreaLable_;
  std::shared_ptr<ui::Label> legalPersonLable_;
  // Holds the amount together with its currency unit, or an empty text when there is no amount.
  std::shared_ptr<ui::Label> registeredCapitalLabel_;
  std::shared_ptr<ui::Label> addressLable_;
  std::shared_ptr<ui::Label> borrowDetailsLable_;
  // Makes all the labels above inside financialScrollView_, so that view has to be there first.
  void creatView();

  std::shared_ptr<ui::ScrollView> financialScrollView_;
  // An empty array until setModel, so readers get a list at any time.
  Json finArray_ = Json::array();
  double lowHight_ = 0;
};
