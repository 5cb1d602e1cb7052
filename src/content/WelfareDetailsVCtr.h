/*
 * Declares a screen that is configured through three text setters and keeps its views and calls
 * behind shared pointers. The setters only store a copy and trigger nothing, so a value has to be
 * in place before the code that reads the field runs. The answers come back through separate
 * private handlers, one for the item and one for the taking of it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/ServiceCall.h"
#include "content/TBLabel.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"

// One benefit: its picture, three figures, the descriptions of its tasks ("181") and a button that
// takes it ("182"), once.
class WelfareDetailsVCtr : public ui::ViewController {
 public:
  static constexpr const char* kItemOpt = "181";
  static constexpr const char* kTakeOpt = "182";
  static constexpr const char* kLoadingText = "加载中...";
  static constexpr const char* kTaken = "已领取";
  static constexpr const char* kTake = "领取任务";
  static constexpr double kPictureHeight = 120;
  static constexpr double kBarHeight = 50;
  static constexpr double kDescriptionsTop = 260;

  static std::shared_ptr<WelfareDetailsVCtr> create();

  // Storing the text starts no request and redraws nothing.
  void setID(const std::string& id) { ID_ = id; }
  void setTitleName(const std::string& titleName) { titleName_ = titleName; }
  void setMainImg(const std::string& mainImg) { mainImg_ = mainImg; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void buttonSender();
  void butClick();

  // These accessors return references to the controller's own pointers, which are null until a
  // view is assigned. Copy the shared_ptr to keep a view beyond the controller's life.
  const std::shared_ptr<TBLabel>& lLabel() const { return lLabel_; }
  const std::shared_ptr<TBLabel>& bLabel() const { return bLabel_; }
  const std::shared_ptr<TBLabel>& rLabel() const { return rLabel_; }
  const std::shared_ptr<ui::Button>& button() const { return button_; }
  const std::shared_ptr<ui::ImageView>& topView() const { return topView_; }
  const std::vector<std::shared_ptr<ui::View>>& descriptionCards() const { return descriptionCards_; }

 private:
  void requestData();
  void itemAnswered(const Json& answer);
  void takeAnswered(const Json& answer);
  void showTaken();
  void showDescriptions(const Json& list);

  std::string ID_;
  std::string titleName_;
  std::string mainImg_;
  std::shared_ptr<ui::ImageView> topView_;
  std::shared_ptr<ui::View> bottomView_;
  std::shared_ptr<TBLabel> lLabel_;
  std::shared_ptr<TBLabel> bLabel_;
  std::shared_ptr<TBLabel> rLabel_;
  std::shared_ptr<ui::Button> button_;
  std::vector<std::shared_ptr<ui::View>> descriptionCards_;
  // Two pointers, so that assigning a new call to one leaves the other call's object held.
  std::shared_ptr<ServiceCall> requestClient_;
  std::shared_ptr<ServiceCall> requestClient1_;
};
