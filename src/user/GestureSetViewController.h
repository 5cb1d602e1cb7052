#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/widgets/GestureLockView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"

// What the screens that give the gesture pattern its value share: the grid, the prompt line and the
// rule that a pattern of at least four nodes is drawn twice alike before it is stored. Each screen says
// how it looks and where it goes once the pattern is stored.
class GestureSetViewController : public ui::ViewController, public GestureLockViewDelegate {
 public:
  static constexpr const char* kTooShort = "至少连接4个点，请重新输入!";
  static constexpr const char* kAgain = "请再输入一次密码确认！";
  static constexpr const char* kMismatch = "请重新设置手势密码！";
  static constexpr int kAgainLabelTag = 100;
  // Four nodes make a passcode of seven characters ("0,1,2,3").
  static constexpr std::size_t kShortestPasscode = 7;

  void viewDidLoad() override;
  virtual void initNavigationBar() = 0;
  virtual void initView();
  void initData();

  void gestureLockViewDidEndWithPasscode(GestureLockView& view, const std::string& passcode) override;
  void shakeAnimationForView(ui::View& view);
  // The pattern is stored: the screen leaves its own way.
  virtual void setSuccess() = 0;

  const std::shared_ptr<GestureLockView>& lockView() const { return lockView_; }
  const std::shared_ptr<ui::Label>& againLabel() const { return againLabel_; }
  // Newest first.
  const std::vector<std::string>& passwordArr() const { return passwordArr_; }

 protected:
  void applyBar(const std::string& title);
  virtual ui::EdgeInsets gridInsets(double w, double h) const;
  virtual bool showsCaption() const { return true; }
  // The account the pattern is stored for (the store keeps one pattern per device).
  virtual std::string patternAccount() const;

 private:
  std::shared_ptr<GestureLockView> lockView_;
  std::shared_ptr<ui::Label> againLabel_;
  std::vector<std::string> passwordArr_;
};
