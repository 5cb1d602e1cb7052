/*
 * Draws a navigation bar from its stack of items: the top item gives the title and the side
 * buttons, the one below it the back button's title. The background, hairline and title label live
 * as long as the bar, while reload throws away and rebuilds everything that comes from items, then
 * lays it out at once. Items call reload through change handlers that hold the bar weakly. Colours
 * and fonts are copied into the buttons as they are built, so a new tint needs a reload too.
 */
#include "platform/ui/views/NavigationBar.h"

#include <algorithm>

#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/text/TextMeasure.h"

namespace ui {

namespace {

constexpr double kItemSpacing = 8;
constexpr double kTitleGap = 8;
// Blank space on each side of a button's image or title. It widens the area that takes touches,
// and layoutSubviews shifts the button by the same amount so that its content, not its frame,
// meets the margin.
constexpr double kButtonPadding = 8;
// A back title wider than this gives way to the platform's short one.
constexpr double kMaxBackTitleWidth = 100;
constexpr const char* kShortBackTitle = "返回";

// Only an image that leaves its rendering mode open is turned into a template, which takes the
// button's tint; one with an explicit mode keeps it. Null passes through.
std::shared_ptr<Image> asTemplate(const std::shared_ptr<Image>& image) {
  if (!image || image->renderingMode() != Image::RenderingMode::automatic) return image;
  return image->imageWithRenderingMode(Image::RenderingMode::alwaysTemplate);
}

}  // namespace

std::shared_ptr<NavigationBar> NavigationBar::create(Rect frame) {
  return std::make_shared<NavigationBar>(frame);
}

// The background is added first and so lies beneath the hairline, the title and whatever reload
// adds later. Nothing here may rely on weak_from_this, which is still empty during construction;
// reload, whose handlers need it, is left to later calls.
NavigationBar::NavigationBar(Rect frame) : View(frame) {
  setAutoresizingMask(Autoresizing::flexibleWidth);
  background_ = View::create();
  background_->setUserInteractionEnabled(false);
  backgroundImageView_ = ImageView::create();
  backgroundImageView_->setHidden(true);
  backgroundImageView_->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  background_->addSubview(backgroundImageView_);
  hairline_ = View::create();
  hairline_->setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.3));
  hairline_->setUserInteractionEnabled(false);
  titleLabel_ = Label::create();
  titleLabel_->setTextAlignment(TextAlignment::center);
  titleLabel_->setLineBreakMode(LineBreakMode::truncatingTail);
  titleLabel_->setAccessibilityTraits(AccessibilityTrait::staticText | AccessibilityTrait::header);
  addSubview(background_);
  addSubview(hairline_);
  addSubview(titleLabel_);
  updateBackground();
  updateTitleStyle();
}

void NavigationBar::setBarTintColor(std::optional<Color> color) {
  barTintColor_ = color;
  updateBackground();
}

void NavigationBar::setBarStyle(BarStyle style) {
  barStyle_ = style;
  updateBackground();
  updateTitleStyle();
}

void NavigationBar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  // The navigation controller lays its screen out again: an opaque bar pushes the screen down.
  if (auto container = superview()) container->setNeedsLayout();
}

void NavigationBar::setTitleTextAttributes(const TextAttributes& attributes) {
  titleAttributes_ = attributes;
  updateTitleStyle();
  // The title's width is measured with its font, so a new font needs the layout that reload ends
  // with.
  reload();
}

void NavigationBar::setBackgroundImageForBarMetrics(std::shared_ptr<Image> image) {
  backgroundImage_ = std::move(image);
  updateBackground();
}

void NavigationBar::setShadowImage(std::shared_ptr<Image> image) {
  shadowImage_ = std::move(image);
  updateBackground();
}

void NavigationBar::setTintColor(std::optional<Color> color) {
  View::setTintColor(color);
  reload();
}

// An explicit tint wins over the bar style's own colour; clearing the tint brings the style's
// colour back.
Color NavigationBar::effectiveBarColor() const {
  if (barTintColor_) return *barTintColor_;
  if (barStyle_ == BarStyle::black) return Color::colorWithWhiteAlpha(0.11, 1);
  return Color::colorWithWhiteAlpha(0.97, 1);
}

void NavigationBar::updateBackground() {
  background_->setBackgroundColor(effectiveBarColor());
  // An image without area counts as none, leaving the plain bar colour. The image view sits inside
  // the background view, so the colour still shows through an image's transparent parts.
  const bool hasImage =
      backgroundImage_ && backgroundImage_->size().width > 0 && backgroundImage_->size().height > 0;
  backgroundImageView_->setImage(hasImage ? backgroundImage_ : nullptr);
  backgroundImageView_->setHidden(!hasImage);
  // A shadow image of any size, even an empty one, hides the hairline.
  hairline_->setHidden(shadowImage_ != nullptr);
}

void NavigationBar::updateTitleStyle() {
  titleLabel_->setFont(titleAttributes_.font.value_or(Font::boldSystemFontOfSize(17)));
  Color standard = barStyle_ == BarStyle::black ? Color::whiteColor() : Color::blackColor();
  titleLabel_->setTextColor(titleAttributes_.color.value_or(standard));
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
  // Items that leave the stack must stop reloading this bar. This compares with `items` and so has
  // to come before the move below.
  for (auto& old : items_) {
    if (std::find(items.begin(), items.end(), old) == items.end()) old->setChangeHandler({});
  }
  items_ = std::move(items);
  std::weak_ptr<View> weak = weak_from_this();
  if (auto top = topItem()) {
    top->setChangeHandler([weak] {
      if (auto self = std::static_pointer_cast<NavigationBar>(weak.lock())) self->reload();
    });
  }
  reload();
}

// The item below may name its back button separately, and that title wins even when empty: an
// empty one gives the short title, not the item's own. The width is measured in the font the back
// button uses, so a title 120 points wide becomes the short one and one of 100 stays.
std::string NavigationBar::backTitle() const {
  auto below = backItem();
  if (!below) return kShortBackTitle;
  std::string title = below->backBarButtonItem() ? below->backBarButtonItem()->title() : below->title();
  if (title.empty()) return kShortBackTitle;
  if (TextMeasure::sizeOfText(title, Font::systemFontOfSize(17)).width > kMaxBackTitleWidth)
    return kShortBackTitle;
  return title;
}

// Turns an item into what the layout places: a view, or a bare gap when the view is null. The
// item's change handler is set before any early return, so that gaps and custom views reload the
// bar as well.
NavigationBar::Slot NavigationBar::slotForItem(const std::shared_ptr<BarButtonItem>& item) {
  std::weak_ptr<View> weakBar = weak_from_this();
  item->setChangeHandler([weakBar] {
    if (auto self = std::static_pointer_cast<NavigationBar>(weakBar.lock())) self->reload();
  });
  if (item->systemItem()) {
    // A system item has no view here: a fixed space takes its width, any other kind takes none.
    return Slot{nullptr, item->systemItem() == BarButtonItem::SystemItem::fixedSpace ? item->width() : 0,
                false};
  }
  // A custom view keeps its own size and gets no padding, so its frame itself meets the margin.
  if (auto custom = item->customView()) return Slot{custom, custom->frame().width(), false};
  auto button = Button::create();
  const Color tint = item->tintColor().value_or(tintColor());
  if (item->image()) {
    button->setImageForState(asTemplate(item->image()), ControlState::normal);
    button->setTintColor(tint);
    // An image has no title to read out, so its name stands in when the item has no accessibility
    // label.
    button->setAccessibilityLabel(item->accessibilityLabel().empty() ? item->image()->name()
                                                                     : item->accessibilityLabel());
    Size s = item->image()->size();
    // The item's width is a minimum: an image 22 points wide needs 22 + 2 * 8 = 38, and an item
    // width of 50 widens the button to 50.
    button->setFrame(Rect(0, 0, std::max(s.width + 2 * kButtonPadding, item->width()), kHeight));
  } else {
    button->setTitleForState(item->title(), ControlState::normal);
    button->setTitleColorForState(tint, ControlState::normal);
    button->setTitleColorForState(Color::colorWithWhiteAlpha(0.5, 0.6), ControlState::disabled);
    button->titleLabel()->setFont(item->style() == BarButtonItem::Style::done ? Font::boldSystemFontOfSize(17)
                                                                              : Font::systemFontOfSize(17));
    Size s = TextMeasure::sizeOfText(item->title(), button->titleLabel()->font());
    button->setFrame(Rect(0, 0, std::max(s.width + 2 * kButtonPadding, item->width()), kHeight));
  }
  button->setEnabled(item->isEnabled());
  if (auto traits = item->accessibilityTraits()) button->setAccessibilityTraits(*traits);
  // Held weakly, so the button does not keep its item alive; a tap after the item is gone does
  // nothing.
  std::weak_ptr<BarButtonItem> weakItem = item;
  button->addAction(
      [weakItem](Control&) {
        if (auto i = weakItem.lock()) i->performAction();
      },
      ControlEvents::touchUpInside);
  return Slot{button, button->frame().width(), true};
}

// Old views are taken out before the lists that name them are cleared; the other way round they
// would stay on the bar with nothing left to remove them.
void NavigationBar::reload() {
  for (auto& v : leftViews_) v->removeFromSuperview();
  for (auto& v : rightViews_) v->removeFromSuperview();
  if (backButton_) backButton_->removeFromSuperview();
  if (shownTitleView_) shownTitleView_->removeFromSuperview();
  leftViews_.clear();
  rightViews_.clear();
  leftLayout_.clear();
  rightLayout_.clear();
  backButton_.reset();
  shownTitleView_.reset();

  auto top = topItem();
  titleLabel_->setText(top ? top->title() : std::string());
  if (top && top->titleView()) {
    shownTitleView_ = top->titleView();
    addSubview(shownTitleView_);
  }
  titleLabel_->setHidden(shownTitleView_ != nullptr);

  auto place = [this](const std::shared_ptr<BarButtonItem>& item, std::vector<std::shared_ptr<View>>& views,
                      std::vector<Slot>& layout) {
    Slot slot = slotForItem(item);
    // The layout list keeps gaps as well, since they move their neighbours, while the view list
    // holds just what the next reload has to remove.
    layout.push_back(slot);
    if (!slot.view) return;
    views.push_back(slot.view);
    addSubview(slot.view);
  };
  if (top) {
    for (auto& item : top->leftBarButtonItems()) place(item, leftViews_, leftLayout_);
    for (auto& item : top->rightBarButtonItems()) place(item, rightViews_, rightLayout_);
    // Any left item, even a bare gap, takes the back button's place.
    if (top->leftBarButtonItems().empty() && !top->hidesBackButton() && backItem()) {
      backButton_ = Button::create();
      const std::string title = backTitle();
      backButton_->setTitleForState(title, ControlState::normal);
      backButton_->setTitleColorForState(tintColor(), ControlState::normal);
      backButton_->titleLabel()->setFont(Font::systemFontOfSize(17));
      backButton_->setAccessibilityTraits(AccessibilityTrait::button | AccessibilityTrait::backButton);
      auto chevron = Label::create();
      chevron->setText("‹");
      chevron->setFont(Font::systemFontOfSize(30));
      chevron->setTextColor(tintColor());
      chevron->sizeToFit();
      const double chevronWidth = chevron->frame().width();
      chevron->setFrame(
          Rect(0, (kHeight - chevron->frame().height()) / 2 - 2, chevronWidth, chevron->frame().height()));
      backButton_->addSubview(chevron);
      // The inset makes room for the chevron, a label laid over the button that takes no touches
      // itself. With a chevron 10 points wide the title starts at 14, and a title of 40 makes the
      // button 54 wide.
      backButton_->setContentEdgeInsets(EdgeInsets{0, chevronWidth + 4, 0, 0});
      Size s = TextMeasure::sizeOfText(title, Font::systemFontOfSize(17));
      backButton_->setFrame(Rect(0, 0, chevronWidth + 4 + s.width, kHeight));
      std::weak_ptr<View> weakBar = weak_from_this();
      backButton_->addAction(
          [weakBar](Control&) {
            auto self = std::static_pointer_cast<NavigationBar>(weakBar.lock());
            if (self && self->backAction_) {
              // Run from a copy, since the action may replace backAction_ while it is running;
              // `self` keeps the bar alive until it returns.
              auto action = self->backAction_;
              action();
            }
          },
          ControlEvents::touchUpInside);
      addSubview(backButton_);
    }
  }
  setNeedsLayout();
  // Called directly so that the new views have their places when reload returns, without waiting
  // for the next layout pass.
  layoutSubviews();
}

void NavigationBar::layoutSubviews() {
  const double w = bounds().width();
  const double h = bounds().height();
  // The background reaches up under the status bar when the bar sits right below it.
  double above = frame().y();
  if (above < 0) above = 0;
  // With the bar at y 20 and 44 high, the background starts at -20 and is 64 high, reaching the
  // top of the parent view.
  background_->setFrame(Rect(0, -above, w, h + above));
  backgroundImageView_->setFrame(background_->bounds());
  hairline_->setFrame(Rect(0, h, w, 0.5));

  double left = 0;
  if (backButton_) {
    Rect f = backButton_->frame();
    backButton_->setFrame(Rect(kItemSpacing, (h - f.height()) / 2, f.width(), f.height()));
    left = backButton_->frame().maxX();
  } else {
    double x = kEdgeMargin;
    // `x` is where the next content starts. At x 16 a padded button 56 wide is placed at 8 and
    // ends at 64; its content ends at 56, so the next content starts at 64, 8 further on. A gap
    // just moves `x` by its width, and a negative one pulls the next item back.
    for (auto& slot : leftLayout_) {
      if (!slot.view) {
        x += slot.width;
        continue;
      }
      Rect f = slot.view->frame();
      double inset = slot.padded ? kButtonPadding : 0;
      slot.view->setFrame(Rect(x - inset, (h - f.height()) / 2, f.width(), f.height()));
      x = slot.view->frame().maxX() - inset + kItemSpacing;
      left = std::max(left, slot.view->frame().maxX());
    }
  }
  double right = w;
  double x = w - kEdgeMargin;
  // The mirror image, from the right edge inwards, so the first right item is the outermost. In a
  // bar 320 wide with x at 304, a padded button 56 wide is placed at 256 and its content ends at
  // 304.
  for (auto& slot : rightLayout_) {
    if (!slot.view) {
      x -= slot.width;
      continue;
    }
    Rect f = slot.view->frame();
    double inset = slot.padded ? kButtonPadding : 0;
    slot.view->setFrame(Rect(x - f.width() + inset, (h - f.height()) / 2, f.width(), f.height()));
    x = slot.view->frame().minX() + inset - kItemSpacing;
    right = std::min(right, slot.view->frame().minX());
  }

  // The title stays centred on the bar while it fits between the items.
  const double side = std::max(left, w - right) + kTitleGap;
  // The wider side is reserved on both sides, which keeps the title centred. With left 64, right
  // 256 and w 320, side is 72 and room 176; a longer title is narrowed, not shifted. Crowded items
  // leave a room of 0, never a negative width.
  const double room = std::max(0.0, w - 2 * side);
  if (shownTitleView_) {
    Rect f = shownTitleView_->frame();
    double tw = std::min(f.width(), room);
    shownTitleView_->setFrame(Rect((w - tw) / 2, (h - f.height()) / 2, tw, f.height()));
  } else {
    Size s = TextMeasure::sizeOfText(titleLabel_->text(), titleLabel_->font());
    // Rounded up so that a fraction of a point does not cut the title short.
    double tw = std::min(std::ceil(s.width), room);
    titleLabel_->setFrame(Rect((w - tw) / 2, 0, tw, h));
  }
}

Size NavigationBar::sizeThatFits(Size size) const {
  return Size{size.width, kHeight};
}

}  // namespace ui
