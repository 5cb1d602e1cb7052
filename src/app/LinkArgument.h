#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/web/URLRequest.h"

// A link of the application's own scheme that the desktop hands the program: on its command line (the
// menu entry's "%u"), or from a later start by way of the session bus. It comes from outside, so it is
// bounded before anything reads it, and whatever is refused is said in one line that shows little of it.
struct LinkArgument {
  // Far above any link the application makes (a referrer code, a redemption code), far below what could
  // cost anything to scan.
  static constexpr std::size_t kMaxLength = 2048;
  static constexpr const char* kScheme = "zuvodozude";

  struct Checked {
    std::optional<ui::URL> url;  // set when the link may be opened
    std::string refusal;         // otherwise why not, one line
  };

  // One link, as the command line or the bus gave it.
  static Checked check(std::string_view text);
  // The links one start handed over: exactly one may be opened.
  static Checked checkHanded(const std::vector<std::string>& links);
  // The refusal of the links beyond the one opened, `beyond` saying which came.
  static std::string oneAtATime(const std::string& beyond);
  // `text` for a refusal line: the start of it, with what cannot be shown escaped.
  static std::string shown(std::string_view text);
};
