/*
 * Turns the argument list into an AppOptions or a one-line error, and works out the default
 * folders. parse goes from left to right and treats each argument as a link, an option that ends
 * the parsing, a plain flag or an option with a value. Wrong options stop it with an error, while
 * bad links are only collected in refusedLinks. When an option is repeated, the last value counts.
 * Rules that join several options are checked after the loop, so their order on the command line
 * does not matter.
 */
#include "app/AppOptions.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <string_view>

#include "app/LinkArgument.h"
#include "platform/store/DataFolderAudit.h"

namespace {

// "800" of "800x600"; nothing unless the whole text is a number from 1 to 10000.
std::optional<double> dimension(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing the end pointer refuses trailing characters, so "600x2", the rest of "800x600x2", is
  // no number. A minus sign is parsed but then fails the lower bound.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 10000) {
    return std::nullopt;
  }
  return value;
}

// "1.5": a plain decimal number from 1 to 4, nothing else (no sign, exponent, "inf" or "nan").
std::optional<double> scaleOf(std::string_view text) {
  double value = 0;
  // from_chars would take "-2", "inf" and "nan"; asking for a digit first shuts them out, and ".5"
  // with them. The fixed format stops at an exponent, so "1e0" fails the end test below.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())))) return std::nullopt;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !(value >= AppOptions::kSmallestScale) ||
      !(value <= AppOptions::kLargestScale)) {
    return std::nullopt;
  }
  return value;
}

// Splits at the first 'x' and needs a valid number on both sides, so "800x" and "x600" give
// nothing. The smallest usable screen is checked by parse, which has its own message for it.
std::optional<ui::Size> screenSize(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto width = dimension(text.substr(0, x));
  auto height = dimension(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return ui::Size{*width, *height};
}

}  // namespace

AppOptions::Result AppOptions::parse(const std::vector<std::string>& args,
                                     const std::string& defaultDataDir) {
  AppOptions options;
  options.dataDir = defaultDataDir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool hasValue = false;
    // Only names with two dashes are split, so a link with '=' in it stays whole. The cut is at
    // the first '=', which lets a value contain more of them.
    if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      hasValue = true;
    }
    // An address where an option would be is a link: refused, not fatal, so a bad link from the desktop
    // still starts the window.
    if (!name.starts_with("-") && name.find(':') != std::string::npos) {
      // Only the first link is looked at. Even when that one was refused, later ones are turned
      // down as coming after another.
      if (options.link || !options.refusedLinks.empty()) {
        options.refusedLinks.push_back(
            LinkArgument::oneAtATime(LinkArgument::shown(name) + " came after another"));
        continue;
      }
      auto checked = LinkArgument::check(name);
      if (checked.url) {
        options.link = std::move(checked.url);
      } else {
        options.refusedLinks.push_back(std::move(checked.refusal));
      }
      continue;
    }
    if (name == "--help" || name == "-h") {
      // Returns at once, so whatever follows is not read; a wrong option before it has already
      // ended the parsing with an error.
      options.help = true;
      return {options, {}};
    }
    if (name == "--version") {
      options.version = true;
      return {options, {}};
    }
    if (name == "--window" || name == "--control") {
      // A flag has no value to read, so "--window=1" is an error rather than being taken as
      // "--window".
      if (hasValue) return {std::nullopt, name + " takes no value"};
      (name == "--window" ? options.window : options.control) = true;
      continue;
    }
    const bool known = name == "--scale" || name == "--web-engine" || name == "--settings" ||
                       name == "--data-dir" || name == "--screen" || name == "--script" ||
                       name == "--shots" || name == "--photos";
    if (!known) return {std::nullopt, "unknown option " + name + "; " + kUsage};
    if (!hasValue) {
      if (i + 1 >= args.size()) return {std::nullopt, name + " needs a value"};
      // Steps over the next argument as well, so the loop does not read the value as an option.
      // "--data-dir=" does not come here: it has a value, an empty one, and is refused below.
      value = args[++i];
    }
    if (value.empty()) return {std::nullopt, name + " needs a value"};
    if (name == "--data-dir") {
      options.dataDir = value;
    } else if (name == "--screen") {
      auto size = screenSize(value);
      if (!size) return {std::nullopt, "--screen takes WIDTHxHEIGHT in points, such as 320x568: " + value};
      // A size such as 200x400 is well formed and gets this far, but is narrower than the 240
      // points the layouts need.
      if (size->width < kMinimumWidth || size->height < kMinimumHeight) {
        return {std::nullopt, "--screen must be at least 240x320: " + value};
      }
      options.screen = *size;
    } else if (name == "--script") {
      options.scriptPath = value;
    } else if (name == "--shots") {
      options.shotsDir = value;
    } else if (name == "--photos") {
      options.photosDir = value;
    } else if (name == "--scale") {
      const auto scale = scaleOf(value);
      if (!scale) return {std::nullopt, "--scale takes a number from 1 to 4, such as 1.5: " + value};
      options.scale = *scale;
    } else if (name == "--web-engine") {
      if (value != "headless" && value != "webkit") {
        return {std::nullopt, "--web-engine takes headless or webkit: " + value};
      }
      options.webEngine = value;
    }
    // "--settings" is read by the build settings.
    if (name == "--settings") options.settingsGiven = true;
  }
  // A scale that was given is at least 1, so 0 means there was none. If both options lack
  // "--window", the message names "--control".
  if ((options.scale > 0 || options.control) && !options.window) {
    return {std::nullopt, std::string(options.control ? "--control" : "--scale") + " goes with --window"};
  }
  return {options, {}};
}

std::string AppOptions::photoAlbumDir() const {
  // An album folder given by "--photos" is used as it is and need not lie in the data folder.
  if (!photosDir.empty()) return photosDir;
  return (std::filesystem::path(dataDir) / store::DataFolderAudit::kPhotoAlbumFolderName).string();
}

// Either pointer may be null, and an empty text counts the same as an unset one. The last choice
// is relative, so it lies in the folder the program was started from.
std::string AppOptions::standardDataDir(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && *xdgDataHome == '/') return std::string(xdgDataHome) + "/qinglan";
  if (home && *home) return std::string(home) + "/.local/share/qinglan";
  return ".qinglan";
}
