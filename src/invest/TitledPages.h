#pragma once

#include <memory>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/View.h"

// The parts shared by the screens that show their child lists side by side in a paging area under a
// strip of their titles, with an indicator bar under the selected title.
namespace TitledPages {

// The page in view: the integer part of the horizontal offset over the width; -1 without a width.
int currentIndex(const ui::ScrollView& scrollView);

// The first time the child of the page in view is shown, its view joins the paging area on the visible
// page, `shortening` points shorter than the area.
void addChildView(ui::ScrollView& scrollView,
                  const std::vector<std::shared_ptr<ui::ViewController>>& children, double shortening);

// One button per child, `width` wide and `height` high side by side, tagged with the child's index and
// titled with its title in the 14-point system font, `normal` and `selected` in colour.
std::vector<std::shared_ptr<ui::Button>> titleButtons(
    const std::vector<std::shared_ptr<ui::ViewController>>& children, double width, double height,
    const ui::Color& normal, const ui::Color& selected);

// `button` becomes the selected title in place of `selected`; the paging area scrolls, animated, to its
// page and the indicator is centred under it at `indicatorY`.
void selectTitle(ui::Button& button, std::weak_ptr<ui::Button>& selected,
                 const std::shared_ptr<ui::ScrollView>& scrollView, ui::View& indicator, double indicatorY);

}  // namespace TitledPages
