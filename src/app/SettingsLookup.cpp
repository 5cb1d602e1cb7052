/*
 * Settles which settings source a run uses and words the lines that explain a standard file being
 * passed over. standardFiles builds the candidate paths, choose probes them and asks why others
 * might control them, and decide turns four yes/no answers into one source. The result is a
 * source, a path and texts; the settings themselves are not parsed here. Environment values come
 * in as parameters and no state is kept between calls.
 */
#include "app/SettingsLookup.h"

#include <system_error>

#include "platform/base/Text.h"
#include "platform/base/TrustedPath.h"

namespace SettingsLookup {

namespace {

bool present(const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link counts as present. A failure other
  // than "not found", such as a parent folder that may not be searched, also gives another type
  // and counts as present.
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

// The order of the tests is the precedence. For the two files, choose passes "present and
// accepted", so a refused user file arrives as false and the system's file gets its turn.
Source decide(bool givenOnCommandLine, bool environmentSet, bool userFilePresent, bool systemFilePresent) {
  if (givenOnCommandLine) return Source::commandLine;
  if (environmentSet) return Source::environment;
  if (userFilePresent) return Source::userFile;
  if (systemFilePresent) return Source::systemFile;
  return Source::standin;
}

StandardFiles standardFiles(const char* xdgConfigHome, const char* home) {
  StandardFiles files;
  // A relative XDG_CONFIG_HOME is ignored, as the desktop's base-folder rules say.
  if (xdgConfigHome && *xdgConfigHome == '/') {
    files.user = std::filesystem::path(xdgConfigHome) / "qinglan" / "settings.json";
  } else if (home && *home == '/') {
    // Reached for a null, empty or relative xdgConfigHome: with home "/home/u" the result is
    // /home/u/.config/qinglan/settings.json. Without an absolute home either, user stays empty.
    files.user = std::filesystem::path(home) / ".config" / "qinglan" / "settings.json";
  }
  return files;
}

Choice choose(bool givenOnCommandLine, const char* environmentValue, const StandardFiles& files) {
  // A variable set to empty text counts as unset.
  const bool environmentSet = environmentValue && *environmentValue;
  Choice choice;
  const bool userPresent = files.user && present(*files.user);
  const bool systemPresent = present(files.system);
  // Only the standard files are looked at here: a file named on purpose is refused by its read, and the
  // start ends, rather than another one read in its place.
  const bool looked = !givenOnCommandLine && !environmentSet;
  // An empty reason means either accepted or not examined, which is why it is read together with
  // userPresent below.
  const std::string userWhy = looked && userPresent ? base::whyOthersControl(*files.user) : std::string();
  // The system's file is examined only when the user's is absent or refused, so no complaint is
  // made about a file that would not be read anyway.
  const std::string systemWhy = looked && !(userPresent && userWhy.empty()) && systemPresent
                                    ? base::whyOthersControl(files.system)
                                    : std::string();
  choice.source = decide(givenOnCommandLine, environmentSet, userPresent && userWhy.empty(),
                         systemPresent && systemWhy.empty());
  const std::string standin = "the server stand-in's test values";
  // The ending depends on the system's file. If it was not chosen and has no reason against it, it
  // can only be missing; if it has one, the next block tells of it.
  if (!userWhy.empty()) {
    choice.refused.push_back("the settings file " + base::printable(files.user->string()) +
                             " is not used: " + userWhy + "; " + base::kTrustRule + "; " +
                             (choice.source == Source::systemFile ? files.system.string() + " is read instead"
                              : systemWhy.empty()
                                  ? files.system.string() + " is missing, so " + standin + " are used"
                                  : files.system.string() + " is looked at next"));
  }
  if (!systemWhy.empty()) {
    choice.refused.push_back("the settings file " + base::printable(files.system.string()) +
                             " is not used: " + systemWhy + "; " + base::kTrustRule + "; " + standin +
                             " are used");
  }
  switch (choice.source) {
    case Source::commandLine:
      break;
    case Source::environment:
      // Not null here: this source is decided only when environmentValue points to non-empty text.
      choice.file = environmentValue;
      break;
    case Source::userFile:
      choice.file = files.user->string();
      break;
    case Source::systemFile:
      choice.file = files.system.string();
      break;
    case Source::standin:
      // A refused file was told of in its own line.
      if (choice.refused.empty()) {
        choice.fallbackNote = "no settings file (" +
                              (files.user ? files.user->string() + " and " + files.system.string() + " are"
                                          : files.system.string() + " is") +
                              " missing): " + standin + " are used; --settings FILE names the platform's";
      }
      break;
  }
  return choice;
}

}  // namespace SettingsLookup
