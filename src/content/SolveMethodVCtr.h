#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TextView.h"

// The solution to one help question "解决方案": its heading, a fixed body text, a vote prompt with a
// participation count and two vote buttons, and the bar "呼叫客服". It asks and sends nothing; the vote
// buttons and the bar have no effect.
class SolveMethodVCtr : public ui::ViewController {
 public:
  static constexpr const char* kTitle = "解决方案";
  static constexpr const char* kHeading = "新增取现卡绑定";
  static constexpr const char* kPrompt = "我要投票决定解决方案";
  static constexpr const char* kCount = "(已有558次参与)";
  static constexpr const char* kGoodTitle = "赞";
  static constexpr const char* kBadTitle = "踩";
  static constexpr const char* kCallTitle = "呼叫客服";
  static const char* const kBody;

  static std::shared_ptr<SolveMethodVCtr> create();

  void viewDidLoad() override;
  void butClick();
  void cancelLogin();

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::TextView>& bodyView() const { return bodyView_; }
  const std::shared_ptr<ui::Button>& callButton() const { return callButton_; }

 private:
  void initNavigationBar();
  void initContentView();

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::TextView> bodyView_;
  std::shared_ptr<ui::Button> callButton_;
};
