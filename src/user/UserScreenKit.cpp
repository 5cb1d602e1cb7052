/*
 * Builds the styled controls of the red screens and holds small helpers for counting characters,
 * shaking a view and closing the keyboard. The functions keep no state: each one works on the view
 * it is given or returns a new one, which the caller places and wires up.
 */
#include "user/UserScreenKit.h"

#include "platform/base/value.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "shell/NavigationLook.h"

namespace UserScreenKit {

ui::Color brandRed() {
  return ui::Color::rgb255(191, 46, 46);
}

void applyRedLook(ui::ViewController& screen) {
  // Without a navigation controller only the background is coloured, so the screen must already be
  // inside one for its bar to change.
  if (auto navigation = screen.navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18),
                        /*flat=*/true);
  }
  screen.view()->setBackgroundColor(brandRed());
}

std::shared_ptr<ui::BarButtonItem> backItem(ui::BarButtonItem::Action action, int tag) {
  auto item = backArrowItem(std::move(action));
  // The action receives the item itself, so a handler can read this tag to tell which item was
  // tapped.
  item->setTag(tag);
  return item;
}

std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  // Counts UTF-8 code points by skipping continuation bytes, whose top two bits are 10. "中a" is E4
  // B8 AD 61: B8 and AD are skipped, leaving 2. A symbol built from several code points counts
  // once for each.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

std::shared_ptr<ui::Button> mainButton(ui::Rect frame, const std::string& title) {
  auto button = ui::Button::create(frame);
  button->setBackgroundColor(ui::Color::whiteColor());
  button->setTitleForState(title, ui::ControlState::normal);
  button->setTitleColorForState(brandRed(), ui::ControlState::normal);
  button->titleLabel()->setFont(ui::Font::fontWithNameSize("Arial-BoldMT", 20));
  button->layer().setCornerRadius(2.5);
  return button;
}

std::shared_ptr<ui::Button> linkButton(ui::Rect frame, const std::string& title,
                                       ui::ContentHorizontalAlignment alignment) {
  auto button = ui::Button::create(frame);
  button->setTitleForState(title, ui::ControlState::normal);
  button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  button->titleLabel()->setFont(ui::Font::fontWithNameSize("Arial-BoldMT", 14));
  button->setContentHorizontalAlignment(alignment);
  return button;
}

std::shared_ptr<ui::View> inputBox(ui::Rect frame) {
  auto box = ui::View::create(frame);
  box->setBackgroundColor(ui::Color::whiteColor());
  box->layer().setCornerRadius(2.5);
  // Without clipping, the square corners of the rows would show past the rounded box.
  box->setClipsToBounds(true);
  return box;
}

std::shared_ptr<ui::View> separator(ui::Rect frame) {
  auto line = ui::View::create(frame);
  line->setBackgroundColor(ui::Color::rgb255(203, 203, 203));
  return line;
}

void shake(ui::View& view) {
  // The swing is taken around the current centre: at x = 100 the layer moves between 110 and 90.
  const double x = view.center().x;
  ui::LayerAnimation shake;
  shake.keyPath = "position.x";
  shake.fromValue = x + 10;
  shake.toValue = x - 10;
  shake.autoreverses = true;
  shake.duration = 0.06;
  shake.repeatCount = 3;
  view.layer().addAnimationForKey(std::move(shake), "");
}

std::shared_ptr<ui::Control> addBackgroundControl(ui::View& view, ui::Control::Action action) {
  // Takes the view's bounds as they are at the call, and must be added before the inputs and
  // buttons, or it would cover them and take their taps.
  auto control = std::make_shared<ui::Control>(view.bounds());
  control->addAction(std::move(action), ui::ControlEvents::touchUpInside);
  view.addSubview(control);
  return control;
}

void resignTextInputsIn(ui::View& container) {
  // Only direct children are visited, so callers pass the view that immediately holds the inputs.
  for (const auto& subview : container.subviews()) {
    if (subview->isTextInput()) subview->resignFirstResponder();
  }
}

}  // namespace UserScreenKit
