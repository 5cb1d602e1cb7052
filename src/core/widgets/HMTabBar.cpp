/*
 * Extends the tab bar with a centre button and makes room for it among the tabs. create builds the
 * bar and then the button, whose taps plusClick passes to the delegate. Each layout pass runs the
 * base layout first and then sets the frames of the centre button and the tabs, so the positions
 * chosen here have the last word.
 */
#include "core/widgets/HMTabBar.h"

#include <nlohmann/json.hpp>

#include "core/widgets/UIImageExtension.h"
#include "platform/base/value.h"

std::shared_ptr<HMTabBar> HMTabBar::create(ui::Rect frame) {
  auto tabBar = std::make_shared<HMTabBar>(frame);
  tabBar->setupPlusButton();
  return tabBar;
}

HMTabBar::HMTabBar(ui::Rect frame) : ui::TabBar(frame) {
  // Systems before the flat design draw the bar from a picture.
  if (base::doubleValue(Json(UIImageExtension::systemVersion())) < 7) {
    setBackgroundImage(UIImageExtension::imageWithName("tabbar_background"));
  }
  selectionIndicatorImage_ = UIImageExtension::imageWithName("navigationbar_button_background");
}

// Runs after construction because the target needs a shared pointer to the bar. The bar owns the
// button as a subview, and the field only observes it.
void HMTabBar::setupPlusButton() {
  auto plusButton = ui::Button::create();
  plusButton->setBackgroundImageForState(UIImageExtension::imageWithName("tabbar_compose_button"),
                                         ui::ControlState::normal);
  plusButton->setBackgroundImageForState(UIImageExtension::imageWithName("tabbar_compose_button_highlighted"),
                                         ui::ControlState::highlighted);
  plusButton->setImageForState(UIImageExtension::imageWithName("tabbar_compose_icon_add"),
                               ui::ControlState::normal);
  plusButton->setImageForState(UIImageExtension::imageWithName("tabbar_compose_icon_add_highlighted"),
                               ui::ControlState::highlighted);
  plusButton->addTarget(sharedFromThisAs<HMTabBar>(), &HMTabBar::plusClick, ui::ControlEvents::touchUpInside);
  addSubview(plusButton);
  plusButton_ = plusButton;
}

void HMTabBar::plusClick() {
  auto protector = sharedFromThisAs<HMTabBar>();
  if (auto delegate = tabBarDelegate_.lock()) delegate->tabBarDidClickedPlusButton(protector);
}

void HMTabBar::layoutSubviews() {
  ui::TabBar::layoutSubviews();
  setupPlusButtonFrame();
  setupAllTabBarButtonsFrame();
}

void HMTabBar::setupPlusButtonFrame() {
  auto plusButton = plusButton_.lock();
  if (!plusButton) return;
  const auto background = plusButton->currentBackgroundImage();
  // The button takes its size from its background picture; without one it shrinks to nothing.
  const ui::Size size = background ? background->size() : ui::Size{};
  plusButton->setBounds(ui::Rect(0, 0, size.width, size.height));
  plusButton->setCenter({bounds().width() / 2, bounds().height() / 2});
}

void HMTabBar::setupAllTabBarButtonsFrame() {
  // Four items in a bar 320 wide give slots of 320 / 5 = 64. The tabs start at 0, 64, 192 and 256,
  // and the free slot from 128 to 192 is centred on 160, where the centre button sits. The added
  // slot also keeps the divisor above zero when there are no items.
  const double w = bounds().width() / static_cast<double>(items().size() + 1);
  const double h = bounds().height();
  int index = 0;
  // The bar's own tab buttons, not the centre button added beside them.
  for (const auto& button : buttons()) {
    // A button that is not in the bar is skipped without using up a slot.
    if (button->superview().get() != this) continue;
    // The third of the k + 1 slots stays free for the centre button.
    const int slot = index < 2 ? index : index + 1;
    button->setFrame(ui::Rect(w * slot, 0, w, h));
    ++index;
  }
}
