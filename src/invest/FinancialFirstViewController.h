/*
 * Declares a page that is filled from outside: it sends no request itself, and its owner passes in
 * a CrrditorModel once the view has loaded. Before that the label getters return null. The
 * description list and the height it reached are kept for reading after setModel.
 */
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"

// Passed by reference only, so the header needs no full type.
class CrrditorModel;

// The project tab of a personal borrower: the person's data in two columns and the loan description.
class FinancialFirstViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Writes the eight values and the loan description; the page shows its content from here on.
  void setModel(const CrrditorModel& model);

  const std::shared_ptr<ui::ScrollView>& financialScrollView() const { return financialScrollView_; }
  // The bottom of the loan description, without the trailing space added to the scroll height; 0
  // until setModel runs.
  double lowHight() const { return lowHight_; }
  const Json& finArray() const { return finArray_; }
  const std::shared_ptr<ui::Label>& borrowPersonLable() const { return borrowPersonLable_; }
  const std::shared_ptr<ui::Label>& realNameLable() const { return realNameLable_; }
  const std::shared_ptr<ui::Label>& sexLable() const { return sexLable_; }
  const std::shared_ptr<ui::Label>& ageLable() const { return ageLable_; }
  const std::shared_ptr<ui::Label>& educationLable() const { return educationLable_; }
  const std::shared_ptr<ui::Label>& maritalLable() const { return maritalLable_; }
  const std::shared_ptr<ui::Label>& cityLable() const { return cityLable_; }
  const std::shared_ptr<ui::Label>& carLable() const { return carLable_; }
  const std::shared_ptr<ui::Label>& hostLabel() const { return hostLabel_; }
  const std::shared_ptr<ui::Label>& borrowDetailsLable() const { return borrowDetailsLable_; }

 private:
  std::shared_ptr<ui::Label> borrowPersonLable_;
  std::shared_ptr<ui::Label> realNameLable_;
  std::shared_ptr<ui::Label> sexLable_;
  std::shared_ptr<ui::Label> ageLable_;
  std::shared_ptr<ui::Label> educationLable_;
  std::shared_ptr<ui::Label> maritalLable_;
  // Stands beside the caption 户口 in the right column.
  std::shared_ptr<ui::Label> cityLable_;
  std::shared_ptr<ui::Label> carLable_;
  // Stands beside the caption 购房 and shows the model's hose() value.
  std::shared_ptr<ui::Label> hostLabel_;
  std::shared_ptr<ui::Label> borrowDetailsLable_;
  // Makes all the labels above, so it needs financialScrollView_ to exist.
  void creatView();

  std::shared_ptr<ui::ScrollView> financialScrollView_;
  // Starts as an empty array, so a reader gets a list even before setModel.
  Json finArray_ = Json::array();
  double lowHight_ = 0;
};
