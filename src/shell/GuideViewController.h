#pragma once

#include <functional>
#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/PageControl.h"
#include "platform/ui/views/ScrollView.h"

// The three pictures shown on the very first launch, paged by swiping or with the dots; an invisible
// tap area low on the last picture enters the tab frame. The guide stores nothing: whoever installs it
// marks the first launch as done.
class GuideViewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr int kPages = 3;
  static constexpr double kPageAnimationDuration = 0.3;
  static constexpr double kEnterAreaWidth = 160;
  static constexpr double kEnterAreaHeight = 80;
  // What the last page's picture says on the way in; the button over it is only a tap area.
  static constexpr const char* kEnterName = "进入青岚";

  // Entering the frame: installs a new tab frame (inside a navigation controller with a hidden bar) as
  // the window's root in place of the guide. Set by the application delegate at launch; the guide
  // itself cannot name the tab frame, which lives above it. While unset, leaving the guide only
  // restyles the status bar.
  static std::function<void()> onFinish;

  static std::shared_ptr<GuideViewController> create();

  void viewDidLoad() override;
  void scrollViewDidEndDecelerating(const std::shared_ptr<ui::ScrollView>& scrollView) override;

  void onPointClick();
  void btnClick();

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::PageControl>& control() const { return control_; }
  // The tap area on the last picture.
  const std::shared_ptr<ui::Button>& enterButton() const { return enterButton_; }

 private:
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::PageControl> control_;
  std::shared_ptr<ui::Button> enterButton_;
};
