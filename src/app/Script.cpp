#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The commands that drive lists, grids and form controls; each takes the text the control shows.
std::optional<ScriptCommand::Kind> controlKindOf(std::string_view word) {
  using Kind = ScriptCommand::Kind;
  if (word == "swipe-row") return Kind::swipeRow;
  if (word == "select-row") return Kind::selectRow;
  if (word == "tap-item") return Kind::tapItem;
  if (word == "check") return Kind::check;
  if (word == "uncheck") return Kind::uncheck;
  if (word == "flip") return Kind::flip;
  return std::nullopt;
}

std::optional<ScriptCommand::Kind> kindOf(std::string_view word) {
  using Kind = ScriptCommand::Kind;
  if (auto kind = controlKindOf(word)) return kind;
  if (word == "tap") return Kind::tap;
  if (word == "type") return Kind::type;
  if (word == "swipe") return Kind::swipe;
  if (word == "wait") return Kind::wait;
  if (word == "open-url") return Kind::openUrl;
  if (word == "push") return Kind::push;
  if (word == "shot") return Kind::shot;
  if (word == "expect") return Kind::expect;
  if (word == "pick-photo") return Kind::pickPhoto;
  if (word == "share-target") return Kind::shareTarget;
  if (word == "shortcut") return Kind::shortcut;
  if (word == "messages") return Kind::messages;
  if (word == "web-type") return Kind::webType;
  if (word == "web-tap") return Kind::webTap;
  if (word == "return") return Kind::pressReturn;
  if (word == "pull") return Kind::pull;
  return std::nullopt;
}

bool takesNoArgument(ScriptCommand::Kind kind) {
  return kind == ScriptCommand::Kind::pressReturn || kind == ScriptCommand::Kind::pull ||
         kind == ScriptCommand::Kind::messages;
}

// A text in double quotes keeps the blanks at its ends, which the line's trimming would lose.
std::string_view unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// The longest wait a script may ask for: a typo of "wait 1000" should not hang a tour for a quarter hour.
constexpr double kLongestWait = 600;

}  // namespace

Script::Result Script::parse(std::string_view text) {
  Script script;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;

    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    const std::size_t space = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : trim(line.substr(space));
    auto kind = kindOf(word);
    if (!kind) return {std::nullopt, where + "unknown command \"" + std::string(word) + "\""};
    if (takesNoArgument(*kind)) {
      if (!rest.empty())
        return {std::nullopt, where + std::string(word) + " takes no argument: " + std::string(rest)};
    } else if (unquoted(rest).empty()) {
      return {std::nullopt, where + std::string(word) + " needs an argument"};
    }

    ScriptCommand command;
    command.kind = *kind;
    command.line = lineNumber;
    command.text = std::string(unquoted(rest));
    switch (*kind) {
      case ScriptCommand::Kind::wait: {
        double seconds = 0;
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
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "cannot read the script " + path};
  std::ostringstream content;
  content << in.rdbuf();
  auto result = parse(content.str());
  if (!result.ok()) result.error = path + ": " + result.error;
  return result;
}
