/*
 * Keeps a table of titles, colours and images keyed by control state and copies the entries for
 * the current state into a label and image views. Changes to the table or to the state end in
 * updateContent, which fills the subviews and asks for layout; layoutSubviews then places them
 * through the overridable rectangle methods. Sizing measures the title held by the label, not the
 * table, so it relies on updateContent having run.
 */
#include "platform/ui/views/Button.h"

#include "platform/ui/focus/Accessibility.h"

#include <cmath>

namespace ui {

std::shared_ptr<Button> Button::create(Rect frame) {
  return std::make_shared<Button>(frame);
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
  return std::make_shared<Button>(Rect(), type);
}

Button::Button(Rect frame, ButtonType type) : Control(frame), type_(type) {
  setOpaque(false);
  imageView_ = ImageView::create();
  imageView_->setHidden(true);
  addSubview(imageView_);
  titleLabel_ = Label::create();
  titleLabel_->setFont(Font::systemFontOfSize(15));
  titleLabel_->setHidden(true);
  // The label keeps a plain pointer back to this button, which the destructor has to clear.
  titleLabel_->sizeDependent_ = this;
  addSubview(titleLabel_);
  // These types take a fixed 22 by 22 size whatever size the frame asked for; only its origin is
  // kept.
  if (type == ButtonType::detailDisclosure || type == ButtonType::infoLight || type == ButtonType::infoDark ||
      type == ButtonType::contactAdd)
    setFrame(Rect(frame.origin, Size{22, 22}));
  updateContent();
}

Button::~Button() {
  // titleLabel() hands out shared ownership, so the label can outlive the button and must not keep
  // pointing at it.
  titleLabel_->sizeDependent_ = nullptr;
}

// Matches the whole state value, not its single bits: highlighted and selected together find only
// an entry stored under that combination, then the normal one. An entry that exists but lacks this
// field also falls through to normal. An empty string counts as a value, since the optional
// holding it is set.
template <class F>
auto Button::lookup(unsigned state, F field) const -> decltype(field(StateValues{})) {
  auto it = values_.find(state);
  if (it != values_.end() && field(it->second)) return field(it->second);
  it = values_.find(ControlState::normal);
  if (it != values_.end()) return field(it->second);
  return {};
}

void Button::setTitleForState(std::optional<std::string> title, unsigned state) {
  values_[state].title = std::move(title);
  updateContent();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
  return lookup(state, [](const StateValues& v) { return v.title; });
}

std::string Button::currentTitle() const {
  // An attributed title wins over a plain one even by fallback: the normal state's attributed
  // title hides a plain title set just for highlighted. updateContent chooses in the same order.
  if (auto a = attributedTitleForState(state())) return a->string();
  return titleForState(state()).value_or(std::string());
}

void Button::setAttributedTitleForState(std::optional<AttributedString> title, unsigned state) {
  values_[state].attributedTitle = std::move(title);
  updateContent();
}

std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const {
  return lookup(state, [](const StateValues& v) { return v.attributedTitle; });
}

void Button::setTitleColorForState(std::optional<Color> color, unsigned state) {
  values_[state].titleColor = color;
  updateContent();
}

Color Button::titleColorForState(unsigned state) const {
  if (auto c = lookup(state, [](const StateValues& v) { return v.titleColor; })) {
    // A system button dims while highlighted, but only when the colour was borrowed from the
    // normal state: alpha 1 becomes 0.2, and 0.5 becomes 0.1. A colour set for exactly this state
    // is used as given.
    if (type_ == ButtonType::system && (state & ControlState::highlighted)) {
      auto exact = values_.find(state);
      if (exact == values_.end() || !exact->second.titleColor) return c->withAlpha(c->alpha * 0.2);
    }
    return *c;
  }
  // No colour in the table: custom buttons are white, and the other types follow the tint unless
  // disabled. Disabled is tested before highlighted, so it wins when both bits are set.
  if (type_ == ButtonType::custom) return Color::whiteColor();
  if (state & ControlState::disabled) return Color::colorWithWhiteAlpha(0.56, 1);
  Color tint = tintColor();
  if (state & ControlState::highlighted) return tint.withAlpha(0.2);
  return tint;
}

void Button::setImageForState(std::shared_ptr<Image> image, unsigned state) {
  values_[state].image = std::move(image);
  updateContent();
}

std::shared_ptr<Image> Button::imageForState(unsigned state) const {
  return lookup(state, [](const StateValues& v) { return v.image; });
}

void Button::setBackgroundImageForState(std::shared_ptr<Image> image, unsigned state) {
  values_[state].backgroundImage = std::move(image);
  // Made at the first call, even for a null image, and inserted at index 0 so that it lies beneath
  // the image and title.
  if (!backgroundView_) {
    backgroundView_ = ImageView::create();
    insertSubviewAtIndex(backgroundView_, 0);
  }
  updateContent();
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
  return lookup(state, [](const StateValues& v) { return v.backgroundImage; });
}

std::shared_ptr<Label> Button::titleLabel() {
  return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
  return imageView_;
}

void Button::setContentEdgeInsets(const EdgeInsets& e) {
  contentEdgeInsets_ = e;
  setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& e) {
  titleEdgeInsets_ = e;
  setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& e) {
  imageEdgeInsets_ = e;
  setNeedsLayout();
}

void Button::setEnabled(bool enabled) {
  // The base setter runs first because updateContent looks everything up by state(). The other
  // state setters below keep the same order.
  Control::setEnabled(enabled);
  updateContent();
}

void Button::setSelected(bool selected) {
  Control::setSelected(selected);
  updateContent();
}

void Button::setHighlighted(bool highlighted) {
  Control::setHighlighted(highlighted);
  updateContent();
}

void Button::setTintColor(std::optional<Color> color) {
  Control::setTintColor(color);
  // The default title colour of the non-custom types comes from the tint, so the label has to be
  // recoloured.
  updateContent();
}

void Button::updateContent() {
  unsigned s = state();
  if (auto attributed = attributedTitleForState(s)) {
    titleLabel_->setAttributedText(std::move(attributed));
  } else {
    titleLabel_->setText(titleForState(s).value_or(std::string()));
  }
  titleLabel_->setTextColor(titleColorForState(s));
  // Asks the label for its text, so it has to come after the title is set above, whichever kind it
  // was.
  titleLabel_->setHidden(titleLabel_->text().empty());
  auto image = imageForState(s);
  imageView_->setImage(image);
  imageView_->setHidden(!image);
  if (backgroundView_) {
    auto background = backgroundImageForState(s);
    backgroundView_->setImage(background);
    backgroundView_->setHidden(!background);
  }
  setNeedsLayout();
}

Size Button::titleSize(Size box) const {
  if (titleLabel_->text().empty()) return {};
  return titleLabel_->sizeThatFitsWithin(Size{INFINITY, INFINITY}, box);
}

Size Button::imageSize() const {
  auto image = currentImage();
  return image ? image->size() : Size{};
}

Rect Button::contentRectForBounds(const Rect& bounds) const {
  Rect r = bounds.inset(contentEdgeInsets_);
  // Insets that leave no rectangle give an empty one at the bounds' origin, so placement still has
  // a finite origin to work from.
  return r.isNull() ? Rect(bounds.origin, Size{}) : r;
}

namespace {

struct Placed {
  Rect image;
  Rect title;
};

// Image and title side by side in the content rectangle, each moved by its own insets.
Placed place(const Rect& content, Size image, Size title, ContentHorizontalAlignment h,
             ContentVerticalAlignment v, const EdgeInsets& imageInsets, const EdgeInsets& titleInsets) {
  // The image claims its width first and the title gets what is left: in a content width of 60, a
  // 40-wide image leaves 20 for a 50-wide title.
  image.width = std::min(image.width, content.size.width);
  image.height = std::min(image.height, content.size.height);
  title.width = std::max(0.0, std::min(title.width, content.size.width - image.width));
  title.height = std::min(title.height, content.size.height);
  if (h == ContentHorizontalAlignment::fill) title.width = std::max(0.0, content.size.width - image.width);
  if (v == ContentVerticalAlignment::fill) {
    image.height = content.size.height;
    title.height = content.size.height;
  }
  // Image and title are aligned as one block. With content 100 wide from x = 0, an image of 20 and
  // a title of 50 total 70, so centring starts the image at 15 and the title at 35. Left and fill
  // keep the content's left edge.
  double total = image.width + title.width;
  double x0 = content.origin.x;
  if (h == ContentHorizontalAlignment::center) x0 += (content.size.width - total) / 2;
  if (h == ContentHorizontalAlignment::right) x0 = content.maxX() - total;
  auto y = [&](double height) {
    switch (v) {
      case ContentVerticalAlignment::top:
      case ContentVerticalAlignment::fill:
        return content.origin.y;
      case ContentVerticalAlignment::bottom:
        return content.maxY() - height;
      default:
        return content.origin.y + (content.size.height - height) / 2;
    }
  };
  // Insets move a part without resizing it. An aligned edge uses only its own inset, in full;
  // centre and fill use half the difference, so a left inset of 10 moves a centred title by 5 but
  // a left-aligned one by 10.
  auto shift = [&](const EdgeInsets& e) {
    double dx = h == ContentHorizontalAlignment::left    ? e.left
                : h == ContentHorizontalAlignment::right ? -e.right
                                                         : (e.left - e.right) / 2;
    double dy = v == ContentVerticalAlignment::top      ? e.top
                : v == ContentVerticalAlignment::bottom ? -e.bottom
                                                        : (e.top - e.bottom) / 2;
    return Point{dx, dy};
  };
  Point si = shift(imageInsets), st = shift(titleInsets);
  return {Rect(x0 + si.x, y(image.height) + si.y, image.width, image.height),
          Rect(x0 + image.width + st.x, y(title.height) + st.y, title.width, title.height)};
}

}  // namespace

Rect Button::titleRectForContentRect(const Rect& contentRect) const {
  // Runs the same placement as imageRectForContentRect with the same inputs, so the two rectangles
  // agree. An override of one does not affect the other.
  return place(contentRect, imageSize(), titleSize(contentRect.size), contentHorizontalAlignment(),
               contentVerticalAlignment(), imageEdgeInsets_, titleEdgeInsets_)
      .title;
}

Rect Button::imageRectForContentRect(const Rect& contentRect) const {
  return place(contentRect, imageSize(), titleSize(contentRect.size), contentHorizontalAlignment(),
               contentVerticalAlignment(), imageEdgeInsets_, titleEdgeInsets_)
      .image;
}

void Button::layoutSubviews() {
  // The tint may have come from a new superview since the last change of state.
  titleLabel_->setTextColor(titleColorForState(state()));
  Rect content = contentRectForBounds(bounds());
  // The background is laid out from the full bounds, so content insets do not shrink it.
  if (backgroundView_) backgroundView_->setFrame(backgroundRectForBounds(bounds()));
  imageView_->setFrame(imageRectForContentRect(content));
  titleLabel_->setFrame(titleRectForContentRect(content));
}

// Ignores the offered size. A 20 by 20 image beside a 50 by 18 title, without content insets,
// gives 70 by 30: the title's 18 plus 12 exceeds the image's 20. A background image can only
// enlarge that, and fractions round up. Title and image insets add nothing, as they only shift the
// parts.
Size Button::sizeThatFits(Size) const {
  Size image = imageSize(), title = titleSize();
  double w = image.width + title.width + contentEdgeInsets_.left + contentEdgeInsets_.right;
  double h = std::max(image.height, title.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom;
  // The platform pads a button's title above and below.
  if (title.height > 0)
    h = std::max(h, title.height + 12 + contentEdgeInsets_.top + contentEdgeInsets_.bottom);
  if (auto background = currentBackgroundImage()) {
    w = std::max(w, background->size().width);
    h = std::max(h, background->size().height);
  }
  return {std::ceil(w), std::ceil(h)};
}

unsigned Button::defaultAccessibilityTraits() const {
  return AccessibilityTrait::button | (isChoice_ ? AccessibilityTrait::radioButton : 0u) |
         (isSelected() ? AccessibilityTrait::selected : 0u) |
         (isEnabled() ? 0u : AccessibilityTrait::notEnabled);
}

std::vector<std::string> Button::shownTexts() const {
  std::string title = currentTitle();
  if (title.empty()) return {};
  return {std::move(title)};
}

}  // namespace ui
