#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Which build settings a run reads. The command line and QINGLAN_SETTINGS name a file; without them an
// installed client reads the settings its user or the system's administrator wrote, and only where there
// are none the server stand-in's test values, saying so.
//
// clang-format off
//   --settings | QINGLAN_SETTINGS | the user's file | the system's file || read
//   given      | any              | any             | any               || the file given
//   none       | set              | any             | any               || the file QINGLAN_SETTINGS names
//   none       | unset            | present         | any               || the user's file
//   none       | unset            | absent          | present           || the system's file
//   none       | unset            | absent          | absent            || the stand-in's values, said in one
// clang-format on
//   line
//
// The user's own file goes before the system's, as the desktop's configuration folders are searched: the
// user cannot change /etc. "Present" is anything at the path, a dangling link or a folder too: such a file
// is refused with an error naming it rather than passed over for another.
namespace SettingsLookup {

enum class Source { commandLine, environment, userFile, systemFile, standin };

// The system's settings file.
inline constexpr const char* kSystemFile = "/etc/qinglan/settings.json";

Source decide(bool givenOnCommandLine, bool environmentSet, bool userFilePresent, bool systemFilePresent);

// The user's file ($XDG_CONFIG_HOME/qinglan/settings.json when that folder is an absolute path, else
// $HOME/.config/qinglan/settings.json; none without either), then the system's.
struct StandardFiles {
  std::optional<std::filesystem::path> user;
  std::filesystem::path system = kSystemFile;
};
StandardFiles standardFiles(const char* xdgConfigHome, const char* home);

struct Choice {
  Source source = Source::standin;
  std::string file;          // the file to read; empty for the command line's or the stand-in's
  std::string fallbackNote;  // for the stand-in's values: one line naming the files looked for
};
Choice choose(bool givenOnCommandLine, const char* environmentValue, const StandardFiles& files);

}  // namespace SettingsLookup
