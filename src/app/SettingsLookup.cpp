#include "app/SettingsLookup.h"

#include <system_error>

namespace SettingsLookup {

namespace {

bool present(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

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
    files.user = std::filesystem::path(home) / ".config" / "qinglan" / "settings.json";
  }
  return files;
}

Choice choose(bool givenOnCommandLine, const char* environmentValue, const StandardFiles& files) {
  const bool environmentSet = environmentValue && *environmentValue;
  Choice choice;
  choice.source =
      decide(givenOnCommandLine, environmentSet, files.user && present(*files.user), present(files.system));
  switch (choice.source) {
    case Source::commandLine:
      break;
    case Source::environment:
      choice.file = environmentValue;
      break;
    case Source::userFile:
      choice.file = files.user->string();
      break;
    case Source::systemFile:
      choice.file = files.system.string();
      break;
    case Source::standin:
      choice.fallbackNote = "no settings file (" +
                            (files.user ? files.user->string() + " and " + files.system.string() + " are"
                                        : files.system.string() + " is") +
                            " missing): the server stand-in's test values are used; --settings FILE "
                            "names the platform's";
      break;
  }
  return choice;
}

}  // namespace SettingsLookup
