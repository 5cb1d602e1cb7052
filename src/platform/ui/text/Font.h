#pragma once

#include <ostream>
#include <string>

namespace ui {

// A font as screens name it: the system font (plain or bold) of a size, or a named face such as
// "Arial", "Arial-BoldMT", "Helvetica" or "Verdana-Bold". The project's fontconfig file maps the family
// to the fonts that draw and measure it.
class Font {
 public:
  Font() : Font(std::string(), 17, false) {}

  static Font systemFontOfSize(double size) { return Font(std::string(), size, false); }
  static Font boldSystemFontOfSize(double size) { return Font(std::string(), size, true); }
  // The weight comes from the face name: "Arial-BoldMT" and "Verdana-Bold" are bold.
  static Font fontWithNameSize(const std::string& name, double size);

  // The face name as given; the empty text for the system font.
  const std::string& fontName() const { return name_; }
  double pointSize() const { return size_; }
  bool isBold() const { return bold_; }
  bool isSystem() const { return name_.empty(); }
  // The family asked of fontconfig ("Arial", "Verdana", "sans-serif" for the system font).
  std::string familyName() const;
  Font fontWithSize(double size) const { return Font(name_, size, bold_); }

  // The Pango description of this font, its size absolute in points (one point a unit at scale 1).
  std::string pangoDescription() const;

  bool operator==(const Font& o) const = default;

 private:
  Font(std::string name, double size, bool bold) : name_(std::move(name)), size_(size), bold_(bold) {}
  std::string name_;
  double size_;
  bool bold_;
};

std::ostream& operator<<(std::ostream& os, const Font& f);

}  // namespace ui
