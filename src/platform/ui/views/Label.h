#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/TextMeasure.h"
#include "platform/ui/views/ContentPainter.h"
#include "platform/ui/views/View.h"

namespace ui {

// Read-only text, plain or attributed, measured and painted with Pango. The text sits vertically
// centred in the bounds. Labels take no touches unless told to.
class Label : public View {
 public:
  static std::shared_ptr<Label> create(Rect frame = {});
  explicit Label(Rect frame = {});

  const std::string& text() const { return text_; }
  // Plain text replaces any attributed text.
  virtual void setText(const std::string& text);
  const std::optional<AttributedString>& attributedText() const { return attributedText_; }
  virtual void setAttributedText(std::optional<AttributedString> text);

  const Font& font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color) {
    textColor_ = color;
    markDamaged();
  }
  std::optional<Color> highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<Color> c) {
    highlightedTextColor_ = c;
    markDamaged();
  }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) {
    highlighted_ = h;
    markDamaged();
  }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) {
    enabled_ = e;
    markDamaged();
  }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) {
    alignment_ = a;
    markDamaged();
  }
  // 0 means as many lines as the text needs.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int n) {
    numberOfLines_ = n;
    contentDidChange();
  }
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode m) {
    lineBreakMode_ = m;
    markDamaged();
  }
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
  void setAdjustsFontSizeToFitWidth(bool a) {
    adjustsFontSizeToFitWidth_ = a;
    markDamaged();
  }
  double minimumScaleFactor() const { return minimumScaleFactor_; }
  void setMinimumScaleFactor(double f) {
    minimumScaleFactor_ = f;
    markDamaged();
  }
  double minimumFontSize() const { return minimumFontSize_; }
  void setMinimumFontSize(double s) {
    minimumFontSize_ = s;
    markDamaged();
  }
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  void setPreferredMaxLayoutWidth(double w) { preferredMaxLayoutWidth_ = w; }

  // Multi-line labels wrap at the given width; a one-line label takes its natural width. Whole points.
  Size sizeThatFits(Size size) const override;
  // Where the text goes in `bounds` when limited to `lines` lines.
  virtual Rect textRectForBoundsLimitedToNumberOfLines(const Rect& bounds, int lines) const;

  // What the painter draws: the style with the font shrunk to fit when the label says so, and the
  // rectangle in the label's coordinates.
  TextStyle textStyle() const;
  Rect textDrawingRect() const;
  // The bounds, and the first line where it is taller than they are.
  Rect paintedExtent() const override;
  std::vector<std::string> shownTexts() const override;
  void paintContent(ContentPainter& painter) const override { painter.paintLabel(*this); }
  // The font after shrink-to-fit (the label's font when it does not shrink or need to).
  Font effectiveFont() const;
  // The colour the text is painted in (grey when disabled, the highlighted colour when highlighted).
  Color effectiveTextColor() const;

  // Accessibility: what a reader says of it.
  // A figure is read as one pair with what it is and its unit (spokenPairs in Accessibility.h): the
  // caption is the text of the label beside it, or a text given where the picture shows none, and both
  // are read as they are when the reader asks, so a screen never copies its figures for the reader; a
  // caption's change tells the figure's reader too.
  void readWithCaption(std::weak_ptr<Label> caption, std::string unit);
  // `shownCaption`: where the label itself shows the figure after a caption of its own ("年化" before the
  // rate, "可投金额:" before the amount), left out of the figure as it is read.
  void readWithCaption(std::string caption, std::string unit, std::string shownCaption = {});
  bool isAccessibilityElementByDefault() const override;
  std::string defaultAccessibilityLabel() const override;
  unsigned defaultAccessibilityTraits() const override;

 private:
  friend class Button;
  friend class TableViewCell;
  TextStyle styleFor(double width, const Font& font) const;
  // sizeThatFits, each side no larger than `box`'s, measuring no more of the text than the box shows:
  // lines below the box's height do not widen it.
  Size sizeThatFitsWithin(Size size, Size box) const;
  // The button or cell that lays this label out again when its text or font changes.
  void contentDidChange();
  // The text changed: a reader of this label, and of each figure it is the caption of, is told.
  void textDidChange();
  View* sizeDependent_ = nullptr;

  std::string text_;
  std::optional<AttributedString> attributedText_;
  struct Caption {
    std::weak_ptr<Label> view;
    std::string text;
    std::string unit;
    std::string shown;
  };
  std::optional<Caption> caption_;
  // The figures read with this label as their caption: its text is part of their names, so its change is
  // theirs too.
  std::vector<std::weak_ptr<Label>> figures_;
  Font font_ = Font::systemFontOfSize(17);
  Color textColor_ = Color::blackColor();
  std::optional<Color> highlightedTextColor_;
  bool highlighted_ = false;
  bool enabled_ = true;
  TextAlignment alignment_ = TextAlignment::left;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::truncatingTail;
  bool adjustsFontSizeToFitWidth_ = false;
  double minimumScaleFactor_ = 0;
  double minimumFontSize_ = 0;
  double preferredMaxLayoutWidth_ = 0;
};

}  // namespace ui
