#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/Button.h"

// A navigation title with its image at the right end: the title takes the width left of a square of
// the button's height, and setting a title widens the button to fit it.
class HMTitleButton : public ui::Button {
 public:
  static std::shared_ptr<HMTitleButton> create(ui::Rect frame = {});
  explicit HMTitleButton(ui::Rect frame = {});

  // Both use the button's own size, whatever rectangle is passed.
  ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
  ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;

  // Sets the title, then the width to the title's width in the title font plus the height plus 10.
  void setTitleForState(std::optional<std::string> title, unsigned state);
};
