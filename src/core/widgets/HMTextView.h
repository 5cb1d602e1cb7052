#pragma once

#include <memory>
#include <string>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TextView.h"

// A text view with a grey hint of as many lines as it needs, 5 points from the left and 8 from the top,
// hidden while the view holds text, whether typed, composed or set in code.
class HMTextView : public ui::TextView {
 public:
  static std::shared_ptr<HMTextView> create(ui::Rect frame = {});
  explicit HMTextView(ui::Rect frame = {});
  ~HMTextView() override;

  const std::string& placehoder() const { return placehoder_; }
  void setPlacehoder(const std::string& placehoder);
  ui::Color placehoderColor() const { return placehoderColor_; }
  void setPlacehoderColor(const ui::Color& color);
  // Held by the view as its subview.
  std::shared_ptr<ui::Label> placehoderLabel() const { return placehoderLabel_.lock(); }

  // The text's font and the hint's. Call it on an HMTextView (not through a TextView) so the hint follows.
  void setFont(const ui::Font& font);

  void layoutSubviews() override;
  // Unnamed by its screen, the reader names it by its hint, as a field by its placeholder.
  std::string defaultAccessibilityLabel() const override { return placehoder_; }

  static constexpr double kLabelX = 5;
  static constexpr double kLabelY = 8;

 protected:
  void textDidChange() override;
  // What the input method composes hides the hint as text does, and brings it back when it goes.
  void shownDidChange() override;

 private:
  void setUp();

  std::string placehoder_;
  ui::Color placehoderColor_ = ui::Color::lightGrayColor();
  std::weak_ptr<ui::Label> placehoderLabel_;
  base::Observer textChanged_;
};
