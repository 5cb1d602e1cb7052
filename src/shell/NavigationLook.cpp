/*
 * Styles a navigation bar handed in by a screen and builds the back arrow, whose action the caller
 * supplies.
 */
#include "shell/NavigationLook.h"

#include "core/widgets/PictureButtonLabels.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/NavigationBar.h"

// Flat only adds to the look: a later call with flat false does not take the clear images away
// again from a bar that already has them.
void applyNavigationLook(ui::NavigationBar& bar, const ui::Font& titleFont, bool flat) {
  if (flat) {
    // Clear one-point pictures stand in for the bar's own background and hairline, leaving the
    // tint colour below to show.
    bar.setBackgroundImageForBarMetrics(ui::Image::filled(ui::Color::clearColor(), ui::Size{1, 1}));
    bar.setShadowImage(ui::Image::filled(ui::Color::clearColor(), ui::Size{1, 1}));
  }
  bar.setTranslucent(false);
  bar.setBarStyle(ui::BarStyle::black);
  bar.setTitleTextAttributes(ui::TextAttributes{titleFont, ui::Color::whiteColor(), {}});
  bar.setBarTintColor(ui::Color::rgb255(191, 46, 46));
}

std::shared_ptr<ui::BarButtonItem> backArrowItem(ui::BarButtonItem::Action action,
                                                 ui::BarButtonItem::Style style) {
  auto item = ui::BarButtonItem::initWithImageStyleTargetAction(ui::Image::named("nav_back"), style,
                                                                std::move(action));
  item->setTintColor(ui::Color::whiteColor());
  item->setAccessibilityLabel(PictureButtonLabels::kBack);
  item->setAccessibilityTraits(ui::AccessibilityTrait::button | ui::AccessibilityTrait::backButton);
  return item;
}
