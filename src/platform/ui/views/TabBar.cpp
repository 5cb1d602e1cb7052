/*
 * Lays out a bar of equal-width tab buttons over a background and a hairline, and keeps them in
 * step with their items. setItems rebuilds the buttons; after that a change in an item, the tint
 * or the selected index goes through refresh, which updates each button and lays the bar out
 * again. A tap does not select by itself: it passes the index to tapped_, and the selection moves
 * when setSelectedIndex is called. Items and buttons share the same indices, and selectedIndex_ is
 * -1 when no tab is selected.
 */
#include "platform/ui/views/TabBar.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/text/TextMeasure.h"

namespace ui {

namespace {

constexpr double kImageTop = 4;
constexpr double kImageSide = 30;
constexpr double kTitleHeight = 13;
constexpr double kTitleBottom = 3;
const Color kNormalTint = Color::colorWithWhiteAlpha(146 / 255.0, 1);

// Only an image left in automatic mode is turned into a template, so that it takes the tint. One
// with an explicit mode keeps it, and null passes through.
std::shared_ptr<Image> asTemplate(const std::shared_ptr<Image>& image) {
  if (!image || image->renderingMode() != Image::RenderingMode::automatic) return image;
  return image->imageWithRenderingMode(Image::RenderingMode::alwaysTemplate);
}

}  // namespace

TabBarButton::TabBarButton(std::shared_ptr<TabBarItem> item) : item_(std::move(item)) {
  imageView_ = ImageView::create();
  imageView_->setContentMode(ContentMode::center);
  titleLabel_ = Label::create();
  titleLabel_->setTextAlignment(TextAlignment::center);
  badge_ = Label::create();
  badge_->setTextAlignment(TextAlignment::center);
  badge_->setBackgroundColor(Color::rgb255(255, 59, 48));
  badge_->setTextColor(Color::whiteColor());
  badge_->setFont(Font::systemFontOfSize(13));
  // Half the badge's height of 18, so a badge of the minimum width is a circle and a wider one a
  // pill.
  badge_->layer().setCornerRadius(9);
  badge_->setClipsToBounds(true);
  badge_->setHidden(true);
  addSubview(imageView_);
  addSubview(titleLabel_);
  addSubview(badge_);
}

// Copies the item's present state into the subviews. For a selected tab the font falls back to the
// normal attributes and then to size 10, but the colour falls back straight to the selected tint,
// not to the normal colour.
void TabBarButton::update(bool selected, const Color& selectedTint, const Color& normalTint) {
  setSelected(selected);
  auto normalAttributes = item_->titleTextAttributesForState(ControlState::normal).value_or(TextAttributes{});
  auto selectedAttributes =
      item_->titleTextAttributesForState(ControlState::selected).value_or(TextAttributes{});
  const Font normalFont = normalAttributes.font.value_or(Font::systemFontOfSize(10));
  if (selected) {
    titleLabel_->setFont(selectedAttributes.font.value_or(normalFont));
    titleLabel_->setTextColor(selectedAttributes.color.value_or(selectedTint));
  } else {
    titleLabel_->setFont(normalFont);
    titleLabel_->setTextColor(normalAttributes.color.value_or(normalTint));
  }
  titleLabel_->setText(item_->title());
  // A selected tab without a selected image keeps its normal one and differs by tint alone.
  auto image = selected && item_->selectedImage() ? item_->selectedImage() : item_->image();
  imageView_->setImage(asTemplate(image));
  imageView_->setTintColor(selected ? selectedTint : normalTint);
  const auto& badge = item_->badgeValue();
  // Presence decides, not content: a badge set to an empty string is still shown.
  badge_->setHidden(!badge.has_value());
  badge_->setText(badge.value_or(std::string()));
  setEnabled(item_->isEnabled());
  setNeedsLayout();
  layoutSubviews();
}

void TabBarButton::layoutSubviews() {
  const double w = bounds().width();
  const double h = bounds().height();
  Size imageSize{kImageSide, kImageSide};
  if (auto image = imageView_->image()) {
    imageSize = image->size();
    imageSize.width = std::min(imageSize.width, w);
    // The height is capped by the room above the title: in a bar 49 high that is 49 - 13 - 3 - 4 =
    // 29. The cap holds for a tab without a title too.
    imageSize.height = std::min(imageSize.height, h - kTitleHeight - kTitleBottom - kImageTop);
  }
  const bool hasTitle = !item_->title().empty();
  // Without a title the image is centred in the full height: a 25-point image in 49 points starts
  // at 12 instead of 4.
  const double imageTop = hasTitle ? kImageTop : (h - imageSize.height) / 2;
  imageView_->setFrame(Rect((w - imageSize.width) / 2, imageTop, imageSize.width, imageSize.height));
  titleLabel_->setFrame(Rect(0, h - kTitleBottom - kTitleHeight, w, kTitleHeight));
  titleLabel_->setHidden(!hasTitle);
  if (!badge_->isHidden()) {
    Size s = TextMeasure::sizeOfText(badge_->text(), badge_->font());
    // Text 21.2 wide gives 22 + 10 = 32; a narrow digit stays at 18.
    const double bw = std::max(18.0, std::ceil(s.width) + 10);
    // Overlaps the image's right edge by 6 points, so the image view must have its new frame by
    // now.
    badge_->setFrame(Rect(imageView_->frame().maxX() - 6, 1, bw, 18));
  }
}

std::shared_ptr<TabBar> TabBar::create(Rect frame) {
  return std::make_shared<TabBar>(frame);
}

TabBar::TabBar(Rect frame) : View(frame) {
  setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleTopMargin);
  background_ = View::create();
  background_->setUserInteractionEnabled(false);
  backgroundImageView_ = ImageView::create();
  backgroundImageView_->setHidden(true);
  hairline_ = View::create();
  hairline_->setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.3));
  hairline_->setUserInteractionEnabled(false);
  // Added from back to front. The buttons are added later, in rebuild, and so lie above all three.
  addSubview(background_);
  addSubview(backgroundImageView_);
  addSubview(hairline_);
  background_->setBackgroundColor(effectiveBarColor());
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
  // Detaches the old items first, or one no longer shown would go on refreshing this bar. Items
  // that stay get a new handler in rebuild. Entries must not be null.
  for (auto& old : items_) old->setChangeHandler({});
  items_ = std::move(items);
  // With tab 2 selected, a new list of two falls back to tab 0 and an empty one to -1. The cast
  // keeps the comparison signed; unsigned, -1 would count as too large and select the first tab.
  if (selectedIndex_ >= static_cast<int>(items_.size())) selectedIndex_ = items_.empty() ? -1 : 0;
  rebuild();
}

void TabBar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  // The tab bar controller lays its tab out again: an opaque bar takes its height from the tab.
  if (auto container = superview()) container->setNeedsLayout();
}

void TabBar::setSelectedIndex(int index) {
  // -1 is accepted and clears the selection; other indices out of range change nothing.
  if (index < -1 || index >= static_cast<int>(items_.size())) return;
  selectedIndex_ = index;
  refresh();
}

std::shared_ptr<TabBarItem> TabBar::selectedItem() const {
  if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(items_.size())) return nullptr;
  return items_[static_cast<std::size_t>(selectedIndex_)];
}

void TabBar::setBarTintColor(std::optional<Color> color) {
  barTintColor_ = color;
  background_->setBackgroundColor(effectiveBarColor());
}

void TabBar::setBackgroundColor(std::optional<Color> color) {
  // Must come first, since effectiveBarColor reads the stored colour back.
  View::setBackgroundColor(color);
  background_->setBackgroundColor(effectiveBarColor());
}

// The bar tint wins over the background colour, and a clear background counts as none, which
// leaves the near-white default.
Color TabBar::effectiveBarColor() const {
  if (barTintColor_) return *barTintColor_;
  if (auto bg = backgroundColor(); bg && !bg->isClear()) return *bg;
  return Color::colorWithWhiteAlpha(0.97, 1);
}

void TabBar::setTintColor(std::optional<Color> color) {
  View::setTintColor(color);
  refresh();
}

void TabBar::setBackgroundImage(std::shared_ptr<Image> image) {
  backgroundImage_ = std::move(image);
  // An image of zero width counts as none, so the bar colour shows.
  const bool has = backgroundImage_ && backgroundImage_->size().width > 0;
  backgroundImageView_->setImage(has ? backgroundImage_ : nullptr);
  backgroundImageView_->setHidden(!has);
}

void TabBar::setShadowImage(std::shared_ptr<Image> image) {
  shadowImage_ = std::move(image);
  // Any shadow image, even an empty one, takes the hairline away.
  hairline_->setHidden(shadowImage_ != nullptr);
}

void TabBar::rebuild() {
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  // The bar owns its buttons, so a strong pointer in their actions would form a cycle and keep it
  // alive. The bar must already be held by a shared_ptr here, or the handlers would find nothing
  // to lock.
  std::weak_ptr<View> weak = weak_from_this();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto button = std::make_shared<TabBarButton>(items_[i]);
    const int index = static_cast<int>(i);
    button->addAction(
        [weak, index](Control&) {
          auto self = std::static_pointer_cast<TabBar>(weak.lock());
          if (self && self->tapped_) {
            // Called through a copy, so the handler may replace tapped_ while it runs.
            auto tapped = self->tapped_;
            tapped(index);
          }
        },
        ControlEvents::touchUpInside);
    items_[i]->setChangeHandler([weak] {
      if (auto self = std::static_pointer_cast<TabBar>(weak.lock())) self->refresh();
    });
    buttons_.push_back(button);
    addSubview(button);
  }
  refresh();
}

void TabBar::refresh() {
  const Color selectedTint = tintColor();
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->update(static_cast<int>(i) == selectedIndex_, selectedTint, kNormalTint);
  }
  setNeedsLayout();
  // Lays out at once rather than waiting for the next pass, which also gives newly built buttons
  // their frames.
  layoutSubviews();
}

void TabBar::layoutSubviews() {
  const double w = bounds().width();
  const double h = bounds().height();
  background_->setFrame(Rect(0, 0, w, h));
  backgroundImageView_->setFrame(Rect(0, 0, w, h));
  // Sits just outside the bar, its lower edge on the bar's top edge.
  hairline_->setFrame(Rect(0, -0.5, w, 0.5));
  if (buttons_.empty()) return;
  // Four tabs in 320 points get 80 each, so tab 2 starts at 160.
  const double each = w / static_cast<double>(buttons_.size());
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setFrame(Rect(each * static_cast<double>(i), 0, each, h));
    buttons_[i]->layoutSubviews();
  }
}

std::string TabBarButton::defaultAccessibilityLabel() const {
  return item_->title();
}

// The badge is what the tab has waiting.
std::optional<std::string> TabBarButton::defaultAccessibilityValue() const {
  // A tab without a badge gives an empty string, the same as an empty badge.
  return item_->badgeValue().value_or(std::string());
}

unsigned TabBarButton::defaultAccessibilityTraits() const {
  return AccessibilityTrait::button | AccessibilityTrait::tab |
         (isSelected() ? AccessibilityTrait::selected : 0u) |
         (isEnabled() ? 0u : AccessibilityTrait::notEnabled);
}

unsigned TabBar::defaultAccessibilityTraits() const {
  return AccessibilityTrait::tabBar;
}

}  // namespace ui
