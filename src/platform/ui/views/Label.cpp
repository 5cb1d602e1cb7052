#include "platform/ui/views/Label.h"

#include "platform/ui/focus/Accessibility.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace ui {

namespace {

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

}  // namespace

std::shared_ptr<Label> Label::create(Rect frame) {
  return std::make_shared<Label>(frame);
}

Label::Label(Rect frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

void Label::contentDidChange() {
  setNeedsDisplay();
  if (sizeDependent_) sizeDependent_->setNeedsLayout();
}

void Label::setText(const std::string& text) {
  markDamaged();
  text_ = text;
  attributedText_.reset();
  contentDidChange();
  textDidChange();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  markDamaged();
  attributedText_ = std::move(text);
  text_ = attributedText_ ? attributedText_->string() : std::string();
  contentDidChange();
  textDidChange();
}

void Label::setFont(const Font& font) {
  markDamaged();
  font_ = font;
  contentDidChange();
}

TextStyle Label::styleFor(double width, const Font& font) const {
  TextStyle style;
  style.text = attributedText_ ? *attributedText_ : AttributedString(text_);
  style.font = font;
  style.color = effectiveTextColor();
  if (isHighContrast()) style.readableOn = backgroundBehind(*this);
  style.alignment = alignment_;
  style.lineBreakMode = lineBreakMode_;
  style.numberOfLines = numberOfLines_;
  style.width = width;
  return style;
}

Size Label::sizeThatFits(Size size) const {
  return sizeThatFitsWithin(size, Size{kUnbounded, kUnbounded});
}

Size Label::sizeThatFitsWithin(Size size, Size box) const {
  double width = -1;
  if (numberOfLines_ != 1) {
    double limit = preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : size.width;
    if (limit > 0) width = limit;
  }
  TextStyle style = styleFor(width, font_);
  style.height = box.height;
  // Measuring a single line without a width must not ellipsize it.
  if (width < 0) style.lineBreakMode = LineBreakMode::clipping;
  // Unwrapped, lines only grow wider with the text: what the box's width can show measures as the whole.
  if (width < 0 || !std::isfinite(width)) {
    if (auto part = TextMeasure::visiblePart(style, box)) style.text = std::move(*part);
  }
  Size measured = TextMeasure::measure(style);
  return {std::min(std::ceil(measured.width), box.width), std::min(std::ceil(measured.height), box.height)};
}

Font Label::effectiveFont() const {
  if (!adjustsFontSizeToFitWidth_ || numberOfLines_ != 1 || text_.empty()) return font_;
  double available = bounds().size.width;
  double minimum = minimumScaleFactor_ > 0 ? font_.pointSize() * minimumScaleFactor_
                                           : (minimumFontSize_ > 0 ? minimumFontSize_ : font_.pointSize());
  // A line longer than the smallest size can show is too wide at every size tried, as the whole text is;
  // only that much is measured.
  const std::optional<AttributedString> part = TextMeasure::visiblePart(
      styleFor(-1, font_.fontWithSize(std::min(minimum, font_.pointSize()))), Size{available, kUnbounded});
  auto widthAt = [&](const Font& font) {
    TextStyle style = styleFor(-1, font);
    if (part) style.text = *part;
    return TextMeasure::measure(style).width;
  };
  double natural = widthAt(font_);
  if (natural <= available || natural <= 0) return font_;
  double size = std::max(minimum, font_.pointSize() * available / natural);
  // Widths do not scale exactly with the size; step down until the text fits or the minimum is reached.
  while (size > minimum && widthAt(font_.fontWithSize(size)) > available)
    size = std::max(minimum, size - 0.5);
  return font_.fontWithSize(size);
}

Color Label::effectiveTextColor() const {
  if (!enabled_) return Color::colorWithWhiteAlpha(0.56, 1);
  if (highlighted_ && highlightedTextColor_) return *highlightedTextColor_;
  return textColor_;
}

Rect Label::textRectForBoundsLimitedToNumberOfLines(const Rect& bounds, int lines) const {
  TextStyle style = styleFor(bounds.size.width, effectiveFont());
  style.numberOfLines = lines;
  style.height = bounds.size.height;
  Size s = TextMeasure::measure(style);
  double height = std::min(s.height, bounds.size.height);
  return Rect(bounds.origin.x, bounds.origin.y + (bounds.size.height - height) / 2, bounds.size.width,
              height);
}

TextStyle Label::textStyle() const {
  return styleFor(bounds().size.width, effectiveFont());
}

Rect Label::textDrawingRect() const {
  return textRectForBoundsLimitedToNumberOfLines(bounds(), numberOfLines_);
}

namespace {

// The tallest first line of `font`: Latin with the Chinese fallback's metrics, measured once a font, so
// that asking costs no layout of the label's text.
double tallestLine(const Font& font) {
  static std::vector<std::pair<Font, double>> known;
  for (const auto& [f, height] : known) {
    if (f == font) return height;
  }
  TextStyle style;
  style.text = AttributedString("Ag青岚");
  style.font = font;
  const double height = TextMeasure::measure(style).height;
  if (known.size() >= 64) known.erase(known.begin());
  known.emplace_back(font, height);
  return height;
}

}  // namespace

Rect Label::paintedExtent() const {
  const Rect b = bounds();
  if (text_.empty()) return b;
  // The first line is drawn whatever the height, centred where the text goes, which is centred in the
  // bounds: a label lower than its font paints above and below them.
  double line = tallestLine(font_);
  if (attributedText_ && !attributedText_->runs().empty()) {
    TextStyle first = textStyle();
    first.numberOfLines = 1;
    line = std::max(line, TextMeasure::measure(first).height);
  }
  if (line <= b.height()) return b;
  return b.unionWith(Rect(b.x(), b.midY() - line / 2, b.width(), line));
}

bool Label::isAccessibilityElementByDefault() const {
  return !defaultAccessibilityLabel().empty();
}

void Label::readWithCaption(std::weak_ptr<Label> caption, std::string unit) {
  if (auto captionView = caption.lock(); captionView && captionView.get() != this) {
    auto self = std::static_pointer_cast<Label>(weak_from_this().lock());
    auto& figures = captionView->figures_;
    std::erase_if(figures, [&](const std::weak_ptr<Label>& figure) {
      auto held = figure.lock();
      return !held || held == self;
    });
    if (self) figures.push_back(self);
  }
  caption_ = Caption{std::move(caption), {}, std::move(unit), {}};
  accessibilityChanged();
}

void Label::readWithCaption(std::string caption, std::string unit, std::string shownCaption) {
  caption_ = Caption{{}, std::move(caption), std::move(unit), std::move(shownCaption)};
  accessibilityChanged();
}

void Label::textDidChange() {
  accessibilityChanged();
  for (const auto& weak : figures_) {
    // A figure that took another caption since is read as before: its reader is told of nothing new.
    if (auto figure = weak.lock(); figure && figure->caption_ && figure->caption_->view.lock().get() == this)
      figure->accessibilityChanged();
  }
}

std::string Label::defaultAccessibilityLabel() const {
  std::string shown = attributedText_ ? attributedText_->string() : text_;
  if (!caption_) return shown;
  if (!caption_->shown.empty() && shown.starts_with(caption_->shown)) shown.erase(0, caption_->shown.size());
  const auto captionView = caption_->view.lock();
  return spokenPairs(
      {{captionView ? captionView->text() : caption_->text, std::move(shown), caption_->unit}});
}

unsigned Label::defaultAccessibilityTraits() const {
  return AccessibilityTrait::staticText | (enabled_ ? 0u : AccessibilityTrait::notEnabled);
}

std::vector<std::string> Label::shownTexts() const {
  if (text().empty()) return {};
  return {text()};
}

}  // namespace ui
