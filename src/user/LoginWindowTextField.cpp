#include "user/LoginWindowTextField.h"

#include "core/widgets/ColorTools.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"

namespace {

// The text keeps clear of the left icon.
constexpr double kTextShift = 9;

std::shared_ptr<ui::Image> imageOrNothing(const std::optional<std::string>& name) {
  return name ? ui::Image::named(*name) : nullptr;
}

}  // namespace

std::shared_ptr<LoginWindowTextField> LoginWindowTextField::create(ui::Rect frame) {
  return std::make_shared<LoginWindowTextField>(frame);
}

LoginWindowTextField::LoginWindowTextField(ui::Rect frame) : ui::TextField(frame) {
  setClearButtonMode(ui::TextFieldViewMode::whileEditing);
}

LoginWindowTextField& LoginWindowTextField::textWithleftImageRightImagePlaceName(
    const std::optional<std::string>& leftImage, const std::optional<std::string>& rightImage,
    const std::optional<std::string>& placeName) {
  // The row's white ground is the field's own: this platform paints a field's text beneath its subviews,
  // so a background subview would hide the text. The border colour is set but the width stays 0.
  setBackgroundColor(ui::Color::whiteColor());
  layer().setBorderColor(ColorTools::colorWithHexString(kBorderColor));

  setTextColor(ui::Color::blackColor());
  setFont(ui::Font::boldSystemFontOfSize(18));
  setPlaceholder(placeName.value_or(std::string()));

  leftImage_ = ui::ImageView::create();
  leftImage_->setImage(imageOrNothing(leftImage));
  leftImage_->setContentMode(ui::ContentMode::scaleAspectFit);
  setLeftView(leftImage_);

  rightImage_ = ui::Button::create();
  rightImage_->setImageForState(imageOrNothing(rightImage), ui::ControlState::normal);
  rightImage_->imageView()->setContentMode(ui::ContentMode::scaleAspectFit);
  rightImage_->addTarget(sharedFromThisAs<LoginWindowTextField>(), &LoginWindowTextField::btnAction,
                         ui::ControlEvents::touchUpInside);
  setRightView(rightImage_);
  // Without a picture the button shows nothing and does nothing a person could want: the reader skips it.
  rightImage_->setAccessibilityElementsHidden(!rightImage);

  setLeftViewMode(ui::TextFieldViewMode::always);
  setRightViewMode(ui::TextFieldViewMode::always);
  setNeedsLayout();
  return *this;
}

void LoginWindowTextField::btnAction(ui::Button& sender) {
  if (auto previous = selectedButton_.lock()) previous->setSelected(false);
  sender.setSelected(true);
  selectedButton_ = std::static_pointer_cast<ui::Button>(sender.shared_from_this());
  if (auto delegate = delegate1_.lock()) delegate->rightButtonaddTarget();
}

ui::Rect LoginWindowTextField::leftViewRectForBounds(const ui::Rect&) const {
  return ui::Rect(20, 14, 18, 18);
}

ui::Rect LoginWindowTextField::rightViewRectForBounds(const ui::Rect& bounds) const {
  return ui::Rect(bounds.width() - 35, 14, 20, 20);
}

ui::Rect LoginWindowTextField::textRectForBounds(const ui::Rect& bounds) const {
  ui::Rect rect = ui::TextField::textRectForBounds(bounds);
  return ui::Rect(rect.origin.x + kTextShift, rect.origin.y, rect.width() - kTextShift, rect.height());
}

ui::Rect LoginWindowTextField::editingRectForBounds(const ui::Rect& bounds) const {
  return textRectForBounds(bounds);
}

ui::Rect LoginWindowTextField::placeholderRectForBounds(const ui::Rect& bounds) const {
  return ui::TextField::textRectForBounds(bounds);
}
