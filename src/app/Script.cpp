/*
 * Turns the text of a script into an ordered list of commands, or into one error that names the
 * line at fault. Loading reads a bounded file and hands its bytes to the parser, which takes them
 * line by line: trim, skip blanks and remarks, check the encoding, look the first word up in the
 * table, then check the argument by the command's kind. A command joins the list after its checks
 * have passed, and the first bad line ends the parse without a script. The helpers work on views
 * into the caller's text; what a command keeps is copied into it.
 */
#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "platform/base/BoundedFile.h"

namespace {

// Narrows the view without copying, so the result lives as long as the text it came from. The
// carriage return is cut at the back so that files with CRLF line ends parse alike.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

using Kind = ScriptCommand::Kind;

// Each command's word, the one table both ways.
constexpr std::pair<std::string_view, Kind> kWords[] = {
    {"tap", Kind::tap},
    {"type", Kind::type},
    {"swipe", Kind::swipe},
    {"wait", Kind::wait},
    {"open-url", Kind::openUrl},
    {"push", Kind::push},
    {"shot", Kind::shot},
    {"expect", Kind::expect},
    {"swipe-row", Kind::swipeRow},
    {"select-row", Kind::selectRow},
    {"tap-item", Kind::tapItem},
    {"check", Kind::check},
    {"uncheck", Kind::uncheck},
    {"flip", Kind::flip},
    {"pick-photo", Kind::pickPhoto},
    {"share-target", Kind::shareTarget},
    {"shortcut", Kind::shortcut},
    {"messages", Kind::messages},
    {"web-type", Kind::webType},
    {"web-tap", Kind::webTap},
    {"return", Kind::pressReturn},
    {"pull", Kind::pull},
};

std::optional<Kind> kindOf(std::string_view word) {
  for (const auto& [name, kind] : kWords) {
    if (name == word) return kind;
  }
  return std::nullopt;
}

// A kind missing here must come with an argument, so a new command that stands alone has to be
// added or parse refuses it.
bool takesNoArgument(ScriptCommand::Kind kind) {
  return kind == ScriptCommand::Kind::pressReturn || kind == ScriptCommand::Kind::pull ||
         kind == ScriptCommand::Kind::messages;
}

// A text in double quotes keeps the blanks at its ends, which the line's trimming would lose.
std::string_view unquoted(std::string_view text) {
  // The size check keeps a lone quote as text, since it is both the first and the last character.
  // Quotes further in are left as they are: "a"b" gives a"b.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
// surrogates, nothing past U+10FFFF. A script's texts are typed, shown and handed to a page's script as
// JSON strings, none of which can carry other bytes.
bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    // The bounds of the second byte; later bytes take the full 80 to BF. Four leads narrow them:
    // E0 80 80 would be an overlong form, and its 80 falls below A0.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // Checked before the loop below reads ahead, so a character cut off by the end of the text is
    // refused and not read past.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

// The longest wait a script may ask for: a typo of "wait 1000" should not hang a tour for a quarter hour.
constexpr double kLongestWait = 600;

}  // namespace

// The view points into the constant table and stays valid; a kind without an entry gives an empty
// one.
std::string_view ScriptCommand::nameOf(Kind kind) {
  for (const auto& [name, each] : kWords) {
    if (each == kind) return name;
  }
  return {};
}

Script::Result Script::parse(std::string_view text) {
  Script script;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Skipped lines count too, so the number in an error matches the one an editor shows.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;

    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (!isUtf8(line)) return {std::nullopt, where + "not UTF-8 text"};
    const std::size_t space = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : trim(line.substr(space));
    auto kind = kindOf(word);
    if (!kind) return {std::nullopt, where + "unknown command \"" + std::string(word) + "\""};
    // An empty pair of quotes counts as no argument: type "" is refused just as type alone is.
    if (takesNoArgument(*kind)) {
      if (!rest.empty())
        return {std::nullopt, where + std::string(word) + " takes no argument: " + std::string(rest)};
    } else if (unquoted(rest).empty()) {
      return {std::nullopt, where + std::string(word) + " needs an argument"};
    }

    ScriptCommand command;
    command.kind = *kind;
    command.line = lineNumber;
    // The checks below for seconds, directions, JSON and indexes read the rest with its quotes
    // still on, so swipe "left" is refused.
    command.text = std::string(unquoted(rest));
    switch (*kind) {
      case ScriptCommand::Kind::wait: {
        double seconds = 0;
        // The whole argument must be the number, so 5s is refused. from_chars also accepts nan,
        // which passes both range comparisons, hence the test for a finite value.
        const auto [stop, error] = std::from_chars(rest.data(), rest.data() + rest.size(), seconds);
        if (error != std::errc() || stop != rest.data() + rest.size() || !std::isfinite(seconds) ||
            seconds < 0 || seconds > kLongestWait) {
          return {std::nullopt, where + "wait takes seconds from 0 to 600: " + command.text};
        }
        command.seconds = seconds;
        break;
      }
      case ScriptCommand::Kind::swipe:
        if (rest != "left" && rest != "right" && rest != "up" && rest != "down") {
          return {std::nullopt, where + "swipe takes left, right, up or down: " + command.text};
        }
        break;
      case ScriptCommand::Kind::push: {
        // Text that does not parse becomes a null value, which the object test then refuses along
        // with arrays and plain numbers.
        Json payload = base::parseOutsideJson(rest).value_or(Json());
        if (!payload.is_object()) return {std::nullopt, where + "push takes a JSON object: " + command.text};
        command.payload = std::move(payload);
        break;
      }
      case ScriptCommand::Kind::shot:
        // The name becomes a file name in the shots folder, so it may not leave it.
        if (command.text.find('/') != std::string::npos || command.text.find('\\') != std::string::npos ||
            command.text.starts_with(".")) {
          return {std::nullopt, where + "shot takes a plain file name: " + command.text};
        }
        break;
      case ScriptCommand::Kind::shortcut: {
        // An unsigned target takes no minus sign, so -1 fails to parse and does not wrap to a
        // large index.
        unsigned index = 0;
        const auto [stop, error] = std::from_chars(rest.data(), rest.data() + rest.size(), index);
        if (error != std::errc() || stop != rest.data() + rest.size() || index > 3) {
          return {std::nullopt, where + "shortcut takes an index from 0 to 3: " + command.text};
        }
        command.index = index;
        break;
      }
      case ScriptCommand::Kind::webType: {
        const std::size_t gap = rest.find_first_of(" \t");
        if (gap == std::string_view::npos) {
          return {std::nullopt, where + "web-type takes a field and a text: " + command.text};
        }
        command.field = std::string(rest.substr(0, gap));
        // The earlier check saw field and text together, so web-type user "" passes and gives an
        // empty text, which empties an input.
        command.text = std::string(unquoted(trim(rest.substr(gap))));
        break;
      }
      default:
        break;
    }
    script.commands.push_back(std::move(command));
  }
  return {std::move(script), {}};
}

Script::Result Script::load(const std::string& path) {
  const auto file = base::readBoundedFile(path, kMaxFileSize);
  if (!file.ok()) return {std::nullopt, "cannot read the script " + path + ": " + file.problem};
  auto result = parse(*file.bytes);
  if (!result.ok()) result.error = path + ": " + result.error;
  return result;
}
