#pragma once

#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"

// "在投资金": the two figures of the money in investment, as the account tab handed them over. It asks
// nothing and never refreshes; a new opening brings the tab's current figures.
class NowInvestMoneyVCtr : public ui::ViewController {
 public:
  static constexpr const char* kTitle = "在投资金";

  static std::shared_ptr<NowInvestMoneyVCtr> create();

  void setReceive_corpus(const std::string& text) { receive_corpus_ = text; }
  const std::string& receive_corpus() const { return receive_corpus_; }
  void setReceive_interest(const std::string& text) { receive_interest_ = text; }
  const std::string& receive_interest() const { return receive_interest_; }

  void viewDidLoad() override;
  void butClick();

  const std::shared_ptr<ui::View>& backView() const { return backView_; }
  const std::shared_ptr<ui::Label>& corpusLabel() const { return corpusLabel_; }
  const std::shared_ptr<ui::Label>& interestLabel() const { return interestLabel_; }

 private:
  void initNavigationBar();
  void initContentView();

  std::string receive_corpus_;
  std::string receive_interest_;
  std::shared_ptr<ui::View> backView_;
  std::shared_ptr<ui::Label> corpusLabel_;
  std::shared_ptr<ui::Label> interestLabel_;
};
