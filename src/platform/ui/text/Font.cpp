/*
 * Splits a face name at its first hyphen: the part after it settles the weight when the font is
 * made, the part before it gives the family for the Pango description.
 */
#include "platform/ui/text/Font.h"

#include <sstream>

namespace ui {

namespace {

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

Font Font::fontWithNameSize(const std::string& name, double size) {
  auto dash = name.find('-');
  // Without a hyphen there is no style, so "Blackadder" is not taken for bold.
  std::string style = dash == std::string::npos ? std::string() : name.substr(dash + 1);
  bool bold = style.find("Bold") != std::string::npos || style.find("Heavy") != std::string::npos ||
              style.find("Black") != std::string::npos;
  return Font(name, size, bold);
}

std::string Font::familyName() const {
  if (name_.empty()) return "sans-serif";
  std::string base = name_.substr(0, name_.find('-'));
  // PostScript names carry the foundry's "MT" and run words together.
  if (endsWith(base, "MT") && base.size() > 2) base.resize(base.size() - 2);
  // Must follow the "MT" cut: "TimesNewRomanPSMT" ends in "PS" only after it, and gives
  // "TimesNewRoman".
  if (endsWith(base, "PS") && base.size() > 2) base.resize(base.size() - 2);
  if (base == "HelveticaNeue") return "Helvetica Neue";
  return base;
}

std::string Font::pangoDescription() const {
  std::ostringstream os;
  // A locale with decimal commas would write 12.5 as "12,5", which Pango does not read as that
  // size.
  os.imbue(std::locale::classic());
  os << familyName() << (bold_ ? " Bold" : "") << " " << size_ << "px";
  return os.str();
}

std::ostream& operator<<(std::ostream& os, const Font& f) {
  return os << (f.isSystem() ? std::string("system") : f.fontName()) << (f.isBold() ? " bold " : " ")
            << f.pointSize();
}

}  // namespace ui
