#pragma once

#include <memory>
#include <vector>

#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/View.h"

namespace ui {

class ViewController;

// The root of a view tree on screen. It shows its root controller's view, and the screens that
// controller presents, under its overlays (alerts, action sheets and the message overlay), which stay on
// top. A window starts hidden; makeKeyAndVisible shows it, and its root controller appears.
class Window : public View {
 public:
  static constexpr double kLevelNormal = 0;
  static constexpr double kLevelStatusBar = 1000;
  static constexpr double kLevelAlert = 2000;

  // Registered with the shared application, which keeps it while it is visible.
  static std::shared_ptr<Window> create(Rect frame = Screen::main().bounds());
  explicit Window(Rect frame = Screen::main().bounds());
  ~Window() override;

  std::shared_ptr<ViewController> rootViewController() const { return root_; }
  // Replaces the root: the screen that was on top disappears and the new root appears (while the window
  // is visible). Screens presented over the old root go with it.
  void setRootViewController(std::shared_ptr<ViewController> controller);

  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  double windowLevel() const { return level_; }
  void setWindowLevel(double level) { level_ = level; }
  void setHidden(bool hidden) override;

  // The controller whose screen is in front: the top of the root's presented screens, then the shown
  // child of each navigation or tab bar controller down from it.
  std::shared_ptr<ViewController> visibleViewController() const;

  // Controllers' views (the root, presented screens) go under the overlays; overlays go on top.
  void insertControllerView(const std::shared_ptr<View>& view);
  void addOverlayView(const std::shared_ptr<View>& view);
  // Takes an overlay off. The alerts' window hides once it holds none, so it takes no touch while empty.
  void removeOverlayView(const std::shared_ptr<View>& view);
  // The overlays on the window now, bottom to top.
  std::vector<std::shared_ptr<View>> overlayViews() const;

  // Where alerts go: a window of alert level over the whole screen, in front of every other window, so
  // a notice raised inside an overlay window (a calculator over its screen) shows above it and is
  // answered without touching it. Made and shown when asked for; let go once hidden.
  static std::shared_ptr<Window> alertWindow();

  // The text inputs of the screen (or overlay) that shows `input`, that could take the editing now, in
  // reading order: by rows from the top, left to right within a row. Tab walks them as the phone
  // keyboard's next key does.
  static std::vector<std::shared_ptr<View>> textInputsInReadingOrder(View& input);

  bool isWindow() const override { return true; }
  void layoutSubviews() override;

 protected:
  std::shared_ptr<Window> selfAsWindow() const override;

 private:
  bool isOverlay(const View* view) const;
  static std::weak_ptr<Window>& currentAlertWindow();

  std::shared_ptr<ViewController> root_;
  double level_ = kLevelNormal;
  std::vector<std::weak_ptr<View>> overlays_;
};

}  // namespace ui
