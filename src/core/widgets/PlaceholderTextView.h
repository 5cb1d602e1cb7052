#pragma once

#include <memory>
#include <string>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TextView.h"

// A text view with a one-line grey hint at its top that hides while the view holds text. It follows
// its own edits through the text-changed notification, so text set in code moves the hint only when a
// notification follows.
class PlaceholderTextView : public ui::TextView {
 public:
  static std::shared_ptr<PlaceholderTextView> create(ui::Rect frame = {});
  explicit PlaceholderTextView(ui::Rect frame = {});
  ~PlaceholderTextView() override;

  // The set-up of a view from a layout file; create() has done it already, and it runs only once.
  void awakeFromNib();

  const std::shared_ptr<ui::Label>& PlaceholderLabel() const { return placeholderLabel_; }
  void setPlaceholderLabel(std::shared_ptr<ui::Label> label) { placeholderLabel_ = std::move(label); }
  const std::string& placeholder() const { return placeholder_; }
  // An empty hint hides the label; a hint shows in it, but a hidden label stays hidden until the next
  // edit.
  void setPlaceholder(const std::string& placeholder);
  ui::Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(const ui::Color& color);
  // Unnamed by its screen, the reader names it by its hint, as a field by its placeholder.
  std::string defaultAccessibilityLabel() const override { return placeholder_; }

  static constexpr double kLabelX = 5;
  static constexpr double kLabelY = -1;
  static constexpr double kLabelHeight = 30;
  static constexpr double kLabelFontSize = 12;

 protected:
  void shownDidChange() override;

 private:
  void DidChange(const base::Notification& notification);
  bool composing_ = false;  // the input method composes in it

  std::shared_ptr<ui::Label> placeholderLabel_;
  std::string placeholder_;
  ui::Color placeholderColor_ = ui::Color::lightGrayColor();
  base::Observer textChanged_;
};
