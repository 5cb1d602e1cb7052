#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace ui {

// The progress overlay: a rounded panel with a spinner (or a custom view) and a short text, covering the
// view it is added to so that the view takes no touches while it shows. Showing and hiding take effect
// at once; an animated hide calls the completion after the fade on the clock. Every overlay shown is
// recorded with its text for tests.
class ProgressHUD : public View {
 public:
  enum class Mode { indeterminate, determinate, customView, text };
  static constexpr double kAnimationDuration = 0.3;

  struct Record {
    std::string labelText;
    std::string detailsLabelText;
    Mode mode = Mode::indeterminate;
    // The name of the custom view's image, when the custom view is an image view of a named image.
    std::string customImageName;
    double shownAt = 0;
  };

  // A new overlay added to `view` and shown.
  static std::shared_ptr<ProgressHUD> showHUDAddedToAnimated(const std::shared_ptr<View>& view,
                                                             bool animated);
  // Hides the overlay added last to `view` (removing it); false when the view has none.
  static bool hideHUDForViewAnimated(const std::shared_ptr<View>& view, bool animated);
  static int hideAllHUDsForViewAnimated(const std::shared_ptr<View>& view, bool animated);
  // The overlay added last to `view` and not yet hidden, or null.
  static std::shared_ptr<ProgressHUD> HUDForView(const std::shared_ptr<View>& view);

  // An overlay the size of `view`, not yet added.
  static std::shared_ptr<ProgressHUD> initWithView(const std::shared_ptr<View>& view);
  explicit ProgressHUD(Rect frame = {});

  const std::string& labelText() const { return labelText_; }
  void setLabelText(const std::string& text);
  const std::string& detailsLabelText() const { return detailsLabelText_; }
  void setDetailsLabelText(const std::string& text);
  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  std::shared_ptr<View> customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> view);
  float progress() const { return progress_; }
  void setProgress(float progress) { progress_ = progress; }
  bool removeFromSuperViewOnHide() const { return removeFromSuperViewOnHide_; }
  void setRemoveFromSuperViewOnHide(bool remove) { removeFromSuperViewOnHide_ = remove; }
  bool dimBackground() const { return dimBackground_; }
  void setDimBackground(bool dim);
  void setCompletionBlock(std::function<void()> completion) { completion_ = std::move(completion); }

  void show(bool animated);
  void hide(bool animated);
  // Hides after `delay` seconds on the clock, unless the overlay goes away first.
  void hideAfterDelay(bool animated, double delay);
  // Shown and not hidden since.
  bool isShowing() const { return showing_; }

  std::shared_ptr<Label> label() const { return label_; }
  std::shared_ptr<Label> detailsLabel() const { return detailsLabel_; }
  std::shared_ptr<View> bezel() const { return bezel_; }

  static const std::vector<Record>& history();
  static void clearHistory();

  void layoutSubviews() override;

 private:
  void record();
  void updateContent();

  std::string labelText_;
  std::string detailsLabelText_;
  Mode mode_ = Mode::indeterminate;
  std::shared_ptr<View> customView_;
  float progress_ = 0;
  bool removeFromSuperViewOnHide_ = false;
  bool dimBackground_ = false;
  bool showing_ = false;
  std::function<void()> completion_;
  base::Timer hideTimer_;
  std::shared_ptr<View> bezel_;
  std::shared_ptr<ActivityIndicatorView> indicator_;
  std::shared_ptr<Label> label_;
  std::shared_ptr<Label> detailsLabel_;
};

}  // namespace ui
