#include "core/widgets/UIBarButtonItemExtension.h"

#include "core/widgets/UIImageExtension.h"

namespace UIBarButtonItemExtension {

std::shared_ptr<ui::BarButtonItem> itemWithImageNameHighImageNameTargetAction(
    const std::string& imageName, const std::string& highImageName, std::weak_ptr<void> target,
    std::function<void()> action) {
  auto button = ui::Button::create();
  button->setBackgroundImageForState(UIImageExtension::imageWithName(imageName), ui::ControlState::normal);
  button->setBackgroundImageForState(UIImageExtension::imageWithName(highImageName),
                                     ui::ControlState::highlighted);
  // A missing image leaves the button empty, zero by zero, rather than failing the screen.
  ui::Size size = button->currentBackgroundImage() ? button->currentBackgroundImage()->size() : ui::Size{};
  button->setFrame(ui::Rect(button->frame().origin, size));
  if (action) {
    ui::Control::Action run = [action = std::move(action)](ui::Control&) { action(); };
    // No target at all (as opposed to one that has gone) means the action stands on its own.
    std::weak_ptr<void> none;
    bool noTarget = !target.owner_before(none) && !none.owner_before(target);
    if (noTarget) {
      button->addAction(std::move(run), ui::ControlEvents::touchUpInside);
    } else {
      button->addTarget(std::move(target), std::move(run), ui::ControlEvents::touchUpInside);
    }
  }
  return ui::BarButtonItem::initWithCustomView(button);
}

}  // namespace UIBarButtonItemExtension
