#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/views/Control.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace ui {

enum class ButtonType { custom, system, detailDisclosure, infoLight, infoDark, contactAdd };

// A button with a title, title colour, image and background image per state. A state without a value
// of its own shows the normal state's. The title label and image view are subviews laid out side by
// side (image first) in the content rectangle.
class Button : public Control {
 public:
  // A custom button.
  static std::shared_ptr<Button> create(Rect frame = {});
  static std::shared_ptr<Button> buttonWithType(ButtonType type);
  explicit Button(Rect frame = {}, ButtonType type = ButtonType::custom);
  ~Button() override;

  ButtonType buttonType() const { return type_; }

  void setTitleForState(std::optional<std::string> title, unsigned state);
  std::optional<std::string> titleForState(unsigned state) const;
  // The title shown now; the empty text when there is none.
  std::string currentTitle() const;
  void setAttributedTitleForState(std::optional<AttributedString> title, unsigned state);
  std::optional<AttributedString> attributedTitleForState(unsigned state) const;
  void setTitleColorForState(std::optional<Color> color, unsigned state);
  // The colour for the state, falling back to the normal state's and then the type's default.
  Color titleColorForState(unsigned state) const;
  Color currentTitleColor() const { return titleColorForState(state()); }
  void setImageForState(std::shared_ptr<Image> image, unsigned state);
  std::shared_ptr<Image> imageForState(unsigned state) const;
  std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
  void setBackgroundImageForState(std::shared_ptr<Image> image, unsigned state);
  std::shared_ptr<Image> backgroundImageForState(unsigned state) const;
  std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

  // Made on first use; setting its font or alignment is how screens style the title.
  std::shared_ptr<Label> titleLabel();
  std::shared_ptr<ImageView> imageView();
  // The painter's view of the background image (null when no state has one).
  std::shared_ptr<ImageView> backgroundImageView() const { return backgroundView_; }

  EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
  void setContentEdgeInsets(const EdgeInsets& e);
  EdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
  void setTitleEdgeInsets(const EdgeInsets& e);
  EdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
  void setImageEdgeInsets(const EdgeInsets& e);
  bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool a) { adjustsImageWhenHighlighted_ = a; }
  bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
  void setAdjustsImageWhenDisabled(bool a) { adjustsImageWhenDisabled_ = a; }
  bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
  void setShowsTouchWhenHighlighted(bool s) { showsTouchWhenHighlighted_ = s; }

  // Geometry hooks that subclasses may override, as on the platform.
  virtual Rect backgroundRectForBounds(const Rect& bounds) const { return bounds; }
  virtual Rect contentRectForBounds(const Rect& bounds) const;
  virtual Rect titleRectForContentRect(const Rect& contentRect) const;
  virtual Rect imageRectForContentRect(const Rect& contentRect) const;

  void setEnabled(bool enabled) override;
  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;
  void setTintColor(std::optional<Color> color) override;

  // Accessibility: what a reader says of it.
  bool isAccessibilityElementByDefault() const override { return true; }
  std::string defaultAccessibilityLabel() const override { return currentTitle(); }
  unsigned defaultAccessibilityTraits() const override;
  // One of a group of choices, its selected state the choice: read as a radio button.
  void setIsChoice(bool choice) { isChoice_ = choice; }

  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  std::vector<std::string> shownTexts() const override;
  bool showsTextsThroughSubviews() const override { return true; }

 private:
  struct StateValues {
    std::optional<std::string> title;
    std::optional<AttributedString> attributedTitle;
    std::optional<Color> titleColor;
    std::shared_ptr<Image> image;
    std::shared_ptr<Image> backgroundImage;
  };
  template <class F>
  auto lookup(unsigned state, F field) const -> decltype(field(StateValues{}));
  // Puts the current state's title, colour and images into the subviews.
  void updateContent();
  // The title's natural size; the content is placed within a box, so the title is measured only up to it.
  Size titleSize(Size box = Size{INFINITY, INFINITY}) const;
  Size imageSize() const;

  ButtonType type_;
  bool isChoice_ = false;
  std::map<unsigned, StateValues> values_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<ImageView> backgroundView_;
  EdgeInsets contentEdgeInsets_;
  EdgeInsets titleEdgeInsets_;
  EdgeInsets imageEdgeInsets_;
  bool adjustsImageWhenHighlighted_ = true;
  bool adjustsImageWhenDisabled_ = true;
  bool showsTouchWhenHighlighted_ = false;
};

}  // namespace ui
