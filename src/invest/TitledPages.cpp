/*
 * Keeps a strip of titles, a paging area and an indicator in step through one number, the child's
 * index. titleButtons stores it as each button's tag, selectTitle multiplies it by the page width
 * to get the scroll offset, and currentIndex divides the offset back into it for addChildView.
 * Nothing is stored here: the caller keeps the selected button.
 */
#include "invest/TitledPages.h"

#include <cmath>

#include "platform/ui/text/Font.h"

namespace TitledPages {

int currentIndex(const ui::ScrollView& scrollView) {
  if (scrollView.frame().width() <= 0) return -1;
  // With pages 320 wide, an offset of 500 gives 1. A pull to -10 gives -1, because floor rounds
  // down where a plain cast would give 0.
  return static_cast<int>(std::floor(scrollView.contentOffset().x / scrollView.frame().width()));
}

void addChildView(ui::ScrollView& scrollView,
                  const std::vector<std::shared_ptr<ui::ViewController>>& children, double shortening) {
  const int index = currentIndex(scrollView);
  if (index < 0 || index >= static_cast<int>(children.size())) return;
  const auto& child = children[index];
  // A loaded view counts as already placed, so a child's view must not be touched before its page
  // is shown, or it is never added here.
  if (child->isViewLoaded()) return;
  // The origin is kept because it carries the scroll offset: 640 for index 2 at width 320. Call
  // this with the scrolling at rest, since an offset of 500 would place the view between pages.
  ui::Rect frame = scrollView.bounds();
  frame.size.height = scrollView.frame().height() - shortening;
  child->view()->setFrame(frame);
  scrollView.addSubview(child->view());
}

std::vector<std::shared_ptr<ui::Button>> titleButtons(
    const std::vector<std::shared_ptr<ui::ViewController>>& children, double width, double height,
    const ui::Color& normal, const ui::Color& selected) {
  std::vector<std::shared_ptr<ui::Button>> buttons;
  for (std::size_t i = 0; i < children.size(); ++i) {
    auto button = ui::Button::create(ui::Rect(static_cast<double>(i) * width, 0, width, height));
    button->setIsChoice(true);
    button->setTag(static_cast<int>(i));
    button->setTitleForState(children[i]->title(), ui::ControlState::normal);
    button->setTitleColorForState(normal, ui::ControlState::normal);
    button->setTitleColorForState(selected, ui::ControlState::selected);
    button->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
    buttons.push_back(button);
  }
  return buttons;
}

void selectTitle(ui::Button& button, std::weak_ptr<ui::Button>& selected,
                 const std::shared_ptr<ui::ScrollView>& scrollView, ui::View& indicator, double indicatorY) {
  // Clearing comes first so that choosing the title already selected leaves it selected.
  if (auto previous = selected.lock()) previous->setSelected(false);
  button.setSelected(true);
  // The button must be owned by a shared_ptr for this. The weak reference does not keep it alive,
  // and a button that has gone is simply skipped by the lock above.
  selected = std::static_pointer_cast<ui::Button>(button.shared_from_this());
  if (scrollView) {
    scrollView->setContentOffsetAnimated(
        ui::Point{button.tag() * scrollView->frame().width(), scrollView->contentOffset().y}, true);
  }
  indicator.setCenter(ui::Point{button.center().x, indicatorY});
}

}  // namespace TitledPages
