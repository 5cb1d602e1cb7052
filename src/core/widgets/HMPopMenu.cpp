/*
 * Builds a popup from two sibling views: a full-size button that catches taps outside, and above
 * it an image view that carries the caller's content. showInRect puts the menu into the last
 * window and places the content, and a tap on the cover leads through coverClick to dismiss. The
 * superview owns both siblings, so the weak fields are locked before each use.
 */
#include "core/widgets/HMPopMenu.h"

#include <algorithm>

#include "core/widgets/UIImageExtension.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"

std::shared_ptr<HMPopMenu> HMPopMenu::create(ui::Rect frame) {
  auto menu = std::make_shared<HMPopMenu>(frame);
  // The action needs a shared pointer to the menu, which does not exist yet while the constructor
  // runs.
  menu->cover()->addTarget(menu, &HMPopMenu::coverClick, ui::ControlEvents::touchUpInside);
  return menu;
}

std::shared_ptr<HMPopMenu> HMPopMenu::initWithContentView(std::shared_ptr<ui::View> contentView) {
  auto menu = create();
  menu->setContentView(std::move(contentView));
  return menu;
}

std::shared_ptr<HMPopMenu> HMPopMenu::popMenuWithContentView(std::shared_ptr<ui::View> contentView) {
  return initWithContentView(std::move(contentView));
}

HMPopMenu::HMPopMenu(ui::Rect frame) : ui::View(frame) {
  auto cover = ui::Button::create();
  cover->setBackgroundColor(ui::Color::clearColor());
  // Added before the bubble, so it lies beneath it and receives only the taps that miss the
  // bubble.
  addSubview(cover);
  cover_ = cover;

  auto container = ui::ImageView::create();
  container->setUserInteractionEnabled(true);
  addSubview(container);
  container_ = container;

  setArrowPosition(kArrowPositionCenter);
}

void HMPopMenu::setDimBackground(bool dimBackground) {
  dimBackground_ = dimBackground;
  auto cover = cover_.lock();
  if (!cover) return;
  if (dimBackground) {
    cover->setBackgroundColor(ui::Color::blackColor());
    // The alpha applies to the cover alone. The bubble is its sibling, not its child, and stays
    // opaque.
    cover->setAlpha(0.3);
  } else {
    cover->setBackgroundColor(ui::Color::clearColor());
    cover->setAlpha(1);
  }
}

void HMPopMenu::setArrowPosition(int arrowPosition) {
  arrowPosition_ = arrowPosition;
  const char* name = nullptr;
  switch (arrowPosition) {
    case kArrowPositionCenter:
      name = "popover_background";
      break;
    case kArrowPositionLeft:
      name = "popover_background_left";
      break;
    case kArrowPositionRight:
      name = "popover_background_right";
      break;
    default:
      return;
  }
  if (auto container = container_.lock()) container->setImage(UIImageExtension::resizedImage(name));
}

void HMPopMenu::setBackground(std::shared_ptr<ui::Image> background) {
  if (auto container = container_.lock()) container->setImage(std::move(background));
}

void HMPopMenu::showInRect(const ui::Rect& rect) {
  const auto windows = ui::Application::shared().windows();
  if (windows.empty()) return;
  const auto& window = windows.back();
  setFrame(window->bounds());
  window->addSubview(shared_from_this());

  auto container = container_.lock();
  if (!container) return;
  container->setFrame(rect);
  if (!contentView_) return;
  // A bubble of 200 by 100 gives the content 190 by 80, placed at (5, 12).
  container->addSubview(contentView_);
  // A bubble narrower than its margins gives the content no room rather than a negative size.
  contentView_->setFrame(ui::Rect(5, 12, std::max(0.0, container->frame().width() - 10),
                                  std::max(0.0, container->frame().height() - 20)));
}

void HMPopMenu::dismiss() {
  // Keeps the menu alive through the callback and its removal from the window, either of which may
  // release the last other reference. During the callback the menu is still in its superview.
  auto protector = sharedFromThisAs<HMPopMenu>();
  if (auto delegate = delegate_.lock()) delegate->popMenuDidDismissed(protector);
  removeFromSuperview();
}

void HMPopMenu::coverClick() {
  dismiss();
}

void HMPopMenu::layoutSubviews() {
  if (auto cover = cover_.lock()) cover->setFrame(bounds());
}
