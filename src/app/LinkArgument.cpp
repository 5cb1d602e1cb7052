/*
 * Decides whether a link handed to the program may be opened, yielding either a parsed address or
 * a one-line refusal. Length is tested first, then characters, then scheme, so the URL parser gets
 * only bounded, printable ASCII under the expected scheme. Refusals that quote the link escape and
 * shorten it first, which keeps them on one line.
 */
#include "app/LinkArgument.h"

#include <cstdio>

namespace {

constexpr std::size_t kShownLength = 60;

bool isLinkCharacter(char c) {
  return c > ' ' && c < 0x7f;
}

// The scheme is compared without case, as the routing compares it.
bool hasOurScheme(std::string_view text) {
  const std::string_view scheme = LinkArgument::kScheme;
  // The size test comes first so that the colon's index exists: with a ten-letter scheme, text
  // needs at least eleven bytes.
  if (text.size() <= scheme.size() || text[scheme.size()] != ':') return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

LinkArgument::Checked refused(std::string why) {
  return {std::nullopt, "the link is not opened: " + why};
}

}  // namespace

LinkArgument::Checked LinkArgument::check(std::string_view text) {
  if (text.size() > kMaxLength) {
    return refused("it is " + std::to_string(text.size()) + " bytes long, and a link is at most " +
                   std::to_string(kMaxLength) + " (" + shown(text) + ")");
  }
  for (const char c : text) {
    if (!isLinkCharacter(c))
      return refused("it holds a space, a control character or a byte outside ASCII (" + shown(text) + ")");
  }
  if (!hasOurScheme(text))
    return refused(std::string("only links of ") + kScheme + ": are opened (" + shown(text) + ")");
  auto url = ui::URL::URLWithString(std::string(text));
  if (!url) return refused("it is not an address (" + shown(text) + ")");
  return {std::move(url), {}};
}

LinkArgument::Checked LinkArgument::checkHanded(const std::vector<std::string>& links) {
  // An empty list is refused too, as "0 came together", so front() below has an element.
  if (links.size() != 1) {
    return {std::nullopt, oneAtATime(std::to_string(links.size()) + " came together")};
  }
  return check(links.front());
}

std::string LinkArgument::oneAtATime(const std::string& beyond) {
  return refused("one link at a time is opened, and " + beyond).refusal;
}

std::string LinkArgument::shown(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < kShownLength; ++i) {
    // Unsigned, since a negative char such as 0xe9 would widen to ffffffe9 and be cut short.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= ' ' && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      // Four characters and the ending null: a newline becomes \x0a.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  out += '"';
  if (text.size() > kShownLength) out += "...";
  return out;
}
