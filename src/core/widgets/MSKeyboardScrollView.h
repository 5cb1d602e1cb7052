#pragma once

#include <memory>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/views/ScrollView.h"

// A scroll view that, while the keyboard is up, limits its visible area to what the keyboard leaves
// free (a bottom inset) and scrolls the field being edited among its subviews into that area. Its
// content is never smaller than its frame, so it can always scroll as far as the keyboard needs.
class MSKeyboardScrollView : public ui::ScrollView {
 public:
  static std::shared_ptr<MSKeyboardScrollView> create(ui::Rect frame = {});
  explicit MSKeyboardScrollView(ui::Rect frame = {});
  ~MSKeyboardScrollView() override;

  // The set-up of a view from a layout file; create() has done it already, and it runs only once.
  void awakeFromNib();

  // Remembers the size asked for and gives the platform, per dimension, the larger of it and the frame.
  void setContentSize(ui::Size size) override;
  void setFrame(const ui::Rect& frame) override;
  // A touch that ends on the view itself (not on a field) puts the keyboard away.
  void touchesEndedWithEvent(const ui::TouchSet& touches, const ui::Event* event) override;

  // The first responder in `view`'s subtree below it, depth first in subview order; null when none.
  static std::shared_ptr<ui::View> findFirstResponderBeneathView(const ui::View& view);
  // The keyboard in this view's coordinates (zero while it is down).
  ui::Rect keyboardRect() const;
  // The current inset with the bottom covering what the keyboard hides of the visible area.
  ui::EdgeInsets contentInsetForKeyboard() const;
  // The vertical offset that shows `view` (a descendant) best in a visible height of `space`.
  double idealOffsetForViewWithSpace(const ui::View& view, double space) const;
  // Scrolls, animated, to show the first responder best; only while the keyboard is up.
  void adjustOffsetToIdealIfNeeded();

  bool priorInsetSaved() const { return priorInsetSaved_; }
  ui::Size originalContentSize() const { return originalContentSize_; }
  bool keyboardVisible() const { return keyboardVisible_; }
  ui::EdgeInsets priorInset() const { return priorInset_; }

 private:
  void keyboardWillShow(const base::Notification& notification);
  void keyboardWillHide(const base::Notification& notification);
  // Gives the platform the remembered content size, raised to the frame's size where it is smaller.
  void applyContentSize();

  bool priorInsetSaved_ = false;
  ui::Size originalContentSize_;
  bool keyboardVisible_ = false;
  ui::Rect keyboardRect_;  // end frame in screen coordinates
  ui::EdgeInsets priorInset_;
  base::Observer willShow_;
  base::Observer willHide_;
};
