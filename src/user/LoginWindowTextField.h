#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/TextField.h"

// Hears the tap on the right-hand icon of a LoginWindowTextField (the password's show/hide eye).
class LoginWindowTextFieldDelegate {
 public:
  virtual ~LoginWindowTextFieldDelegate() = default;
  virtual void rightButtonaddTarget() {}
};

// The text field of the login, registration, recovery and password-check screens: a white row with an
// icon on the left and an icon button on the right, black bold text.
class LoginWindowTextField : public ui::TextField {
 public:
  static constexpr const char* kBorderColor = "#d9d9d9";

  static std::shared_ptr<LoginWindowTextField> create(ui::Rect frame = {});
  static std::shared_ptr<LoginWindowTextField> initWithFrame(ui::Rect frame) { return create(frame); }
  explicit LoginWindowTextField(ui::Rect frame = {});

  // Decorates the field; each name may be absent. Calling it again puts new icon views in place of the
  // old ones, which is how a screen swaps the right-hand icon.
  LoginWindowTextField& textWithleftImageRightImagePlaceName(const std::optional<std::string>& leftImage,
                                                             const std::optional<std::string>& rightImage,
                                                             const std::optional<std::string>& placeName);

  const std::string& placeName() const { return placeName_; }
  void setPlaceName(const std::string& placeName) { placeName_ = placeName; }
  const std::shared_ptr<ui::ImageView>& leftImage() const { return leftImage_; }
  const std::shared_ptr<ui::Button>& rightImage() const { return rightImage_; }
  std::shared_ptr<LoginWindowTextFieldDelegate> delegate1() const { return delegate1_.lock(); }
  void setDelegate1(std::weak_ptr<LoginWindowTextFieldDelegate> delegate) {
    delegate1_ = std::move(delegate);
  }
  std::shared_ptr<ui::Button> selectedButton() const { return selectedButton_.lock(); }

  void btnAction(ui::Button& sender);

  ui::Rect leftViewRectForBounds(const ui::Rect& bounds) const override;
  ui::Rect rightViewRectForBounds(const ui::Rect& bounds) const override;
  ui::Rect textRectForBounds(const ui::Rect& bounds) const override;
  ui::Rect editingRectForBounds(const ui::Rect& bounds) const override;
  ui::Rect placeholderRectForBounds(const ui::Rect& bounds) const override;

 private:
  std::string placeName_;
  std::shared_ptr<ui::ImageView> leftImage_;
  std::shared_ptr<ui::Button> rightImage_;
  std::weak_ptr<LoginWindowTextFieldDelegate> delegate1_;
  std::weak_ptr<ui::Button> selectedButton_;
};
