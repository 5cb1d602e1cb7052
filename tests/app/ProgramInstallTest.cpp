#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/SettingsLookup.h"
#include "core/api/ServerReply.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/Bundle.h"
#include "server-standin/Server.h"
#include "support/ChildProcess.h"
#include "support/Skip.h"
#include "support/StandinSettings.h"

namespace {

namespace fs = std::filesystem;

// The built program as an installed one finds its files: copied into prefixes laid out as an install
// lays them, with its environment's settings folders of the test's own.
class ProgramInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("qinglan-install-" + std::to_string(std::random_device{}()) + "-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    ASSERT_TRUE(server_.start());
    support::writeStandinSettings(folder_ / "settings.json", server_.baseAddress());
    std::ofstream(folder_ / "script.txt") << "shot guide\n";
    for (const char* name : {"QINGLAN_SETTINGS", "XDG_CONFIG_HOME", base::Bundle::kResourceOverride}) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      ::unsetenv(name);
    }
  }

  void TearDown() override {
    for (const char* name : {"QINGLAN_SETTINGS", "XDG_CONFIG_HOME", base::Bundle::kResourceOverride})
      ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    server_.stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  struct Run {
    int code;
    std::string output;
  };
  static Run run(std::vector<std::string> args) {
    support::ChildProcess program(args);
    EXPECT_TRUE(program.started()) << args[0];
    std::string output = program.output(60);
    return {program.waitForExit(30), output};
  }

  // A script run of `program` against the test's server; `settings` false leaves the settings to find.
  Run playGuide(const fs::path& program, const std::string& data, bool settings = true) {
    std::vector<std::string> args{program.string()};
    if (settings) args.insert(args.end(), {"--settings", (folder_ / "settings.json").string()});
    args.insert(args.end(),
                {"--data-dir", (folder_ / ("data-" + data)).string(), "--script",
                 (folder_ / "script.txt").string(), "--shots", (folder_ / "shots" / data).string()});
    return run(args);
  }

  // The built `qinglan` and the headless program it starts, in the folder `relative` under a prefix,
  // without the resources the build keeps beside them; the path of `qinglan`.
  fs::path placeProgram(const fs::path& relative) {
    const fs::path folder = folder_ / relative;
    fs::create_directories(folder);
    for (const char* name : {"qinglan", "qinglan-headless"}) {
      fs::copy_file(fs::path(QINGLAN_PROGRAM).parent_path() / name, folder / name);
    }
    return folder / "qinglan";
  }

  void placeResources(const fs::path& relative) {
    fs::create_directories(folder_ / relative);
    fs::copy(base::Bundle::defaultResourceDirectory(), folder_ / relative, fs::copy_options::recursive);
  }

  fs::path folder_;
  standin::Server server_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(ProgramInstallTest, VersionPrintsTheProjectsVersionAndHelpNamesIt) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{QINGLAN_PROGRAM, "--version"},
        std::vector<std::string>{QINGLAN_PROGRAM, "--window", "--version"}}) {
    const auto result = run(args);
    EXPECT_EQ(result.code, 0) << args[1];
    EXPECT_EQ(result.output, std::string("qinglan ") + QINGLAN_VERSION + "\n") << args[1];
  }
  EXPECT_NE(run({QINGLAN_PROGRAM, "--help"}).output.find("[--version]"), std::string::npos);
}

TEST_F(ProgramInstallTest, AProgramCopiedElsewhereRunsFromTheResourcesBesideItAndOnlyThose) {
  // As an install lays it out: the command a link to the program in libexec/qinglan.
  placeProgram("usr/libexec/qinglan");
  fs::create_directories(folder_ / "usr/bin");
  fs::create_symlink("../libexec/qinglan/qinglan", folder_ / "usr/bin/qinglan");
  placeResources("usr/share/qinglan");
  const auto ran = playGuide(folder_ / "usr/bin/qinglan", "installed");
  EXPECT_EQ(ran.code, 0) << ran.output;
  EXPECT_TRUE(fs::exists(folder_ / "shots/installed/guide.png")) << ran.output;

  // Alone, it never falls back on the build's resources or any other.
  const fs::path alone = placeProgram("alone/bin");
  const auto refused = playGuide(alone, "alone");
  EXPECT_EQ(refused.code, 2) << refused.output;
  EXPECT_EQ(refused.output.rfind("qinglan: cannot find the resources", 0), 0u) << refused.output;
  EXPECT_NE(refused.output.find((folder_ / "alone/share/qinglan").string()), std::string::npos)
      << refused.output;
  EXPECT_FALSE(fs::exists(folder_ / "data-alone")) << "nothing is made before the refusal";

  // A share/qinglan without the fonts' configuration is none.
  fs::create_directories(folder_ / "alone/share/qinglan/images");
  EXPECT_EQ(playGuide(alone, "unmarked").code, 2);

  // The override points it at resources anywhere.
  placeResources("elsewhere");
  ::setenv(base::Bundle::kResourceOverride, (folder_ / "elsewhere").c_str(), 1);
  const auto told = playGuide(alone, "told");
  EXPECT_EQ(told.code, 0) << told.output;
  EXPECT_TRUE(fs::exists(folder_ / "shots/told/guide.png")) << told.output;
}

TEST_F(ProgramInstallTest, WithoutAnySettingsFileItSaysItUsesTheStandinsValues) {
  if (fs::exists(SettingsLookup::kSystemFile)) {
    QINGLAN_SKIP_OR_FAIL_IN_CI("this machine has " << SettingsLookup::kSystemFile
                                                   << ", so no run of it falls back");
  }
  ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  const auto fallback = playGuide(QINGLAN_PROGRAM, "fallback", false);
  EXPECT_EQ(fallback.code, 0) << fallback.output;
  EXPECT_NE(fallback.output.find("qinglan: no settings file (" +
                                 (folder_ / "config/qinglan/settings.json").string() + " and " +
                                 SettingsLookup::kSystemFile + " are missing)"),
            std::string::npos)
      << fallback.output;
}

// A first run without a settings file, where nothing answers at the stand-in's address, says on screen
// which address it tried and that it was refused, not that there is no network.
TEST_F(ProgramInstallTest, WithoutAnySettingsFileARefusedAddressIsNamedOnScreen) {
  if (fs::exists(SettingsLookup::kSystemFile)) {
    QINGLAN_SKIP_OR_FAIL_IN_CI("this machine has " << SettingsLookup::kSystemFile
                                                   << ", so no run of it falls back");
  }
  const std::string address = base::BuildSettings::standinDefaults().apiBaseAddress;
  const std::string port = address.substr(address.rfind(':') + 1);
  // Bound and not listening: every connection to it is refused, and nothing else can take it meanwhile.
  struct HeldPort {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ~HeldPort() {
      if (fd >= 0) ::close(fd);
    }
  } held;
  ASSERT_GE(held.fd, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(held.fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
    QINGLAN_SKIP_OR_FAIL_IN_CI("the stand-in's port " + port + " is taken on this machine");
  ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  // The guide is seen first, as on any first start; the home page comes after it.
  std::ofstream(folder_ / "script.txt") << "wait 0\n";
  const auto guide = playGuide(QINGLAN_PROGRAM, "refused", false);
  ASSERT_EQ(guide.code, 0) << guide.output;
  std::ofstream(folder_ / "script.txt")
      << "expect 未能连接 " << address << "：连接被拒绝" << ServerReply::kNoSettingsFileNote << "\n";
  const auto ran = playGuide(QINGLAN_PROGRAM, "refused", false);
  EXPECT_EQ(ran.code, 0) << ran.output;
}

TEST_F(ProgramInstallTest, WithoutSettingsGivenItReadsTheUsersFile) {
  ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  const fs::path userFile = folder_ / "config/qinglan/settings.json";

  // The user's file is the one read: a refused one is named.
  fs::create_directories(userFile.parent_path());
  std::ofstream(userFile) << R"({"api_base_address": "http://example.com"})";
  const auto refused = playGuide(QINGLAN_PROGRAM, "user", false);
  EXPECT_EQ(refused.code, 2) << refused.output;
  EXPECT_NE(refused.output.find(userFile.string()), std::string::npos) << refused.output;
  EXPECT_EQ(refused.output.find("no settings file"), std::string::npos) << refused.output;

  // A good one is used, silently.
  fs::copy_file(folder_ / "settings.json", userFile, fs::copy_options::overwrite_existing);
  const auto read = playGuide(QINGLAN_PROGRAM, "read", false);
  EXPECT_EQ(read.code, 0) << read.output;
  EXPECT_EQ(read.output.find("settings"), std::string::npos) << read.output;

  // QINGLAN_SETTINGS still comes before it.
  ::setenv("QINGLAN_SETTINGS", (folder_ / "missing.json").c_str(), 1);
  const auto named = playGuide(QINGLAN_PROGRAM, "named", false);
  EXPECT_EQ(named.code, 2) << named.output;
  EXPECT_NE(named.output.find("missing.json"), std::string::npos) << named.output;
}

// What another user could have put in the program's way is not read: resources above a copied program in
// a folder others can write, a standard settings file in such a folder; each is passed over for the next
// place with a line saying which and why, and read again once the folder is closed.
TEST_F(ProgramInstallTest, ResourcesAndSettingsOthersCouldHaveWrittenArePassedOverSayingWhy) {
  const fs::path copied = placeProgram("shared/mine/bin");
  placeResources("shared/share/qinglan");
  const fs::path open = folder_ / "shared/share";
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  const auto planted = playGuide(copied, "planted");
  EXPECT_EQ(planted.code, 2) << planted.output;
  EXPECT_NE(
      planted.output.find("qinglan warning: the resources folder " + (open / "qinglan").string() +
                          " is not used: " + open.string() + " can be written by other users (mode 0777)"),
      std::string::npos)
      << planted.output;
  EXPECT_NE(planted.output.find("qinglan: cannot find the resources"), std::string::npos) << planted.output;
  ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
  const auto closed = playGuide(copied, "closed");
  EXPECT_EQ(closed.code, 0) << closed.output;
  EXPECT_EQ(closed.output.find("resources"), std::string::npos) << closed.output;

  if (fs::exists(SettingsLookup::kSystemFile)) {
    QINGLAN_SKIP_OR_FAIL_IN_CI("this machine has " << SettingsLookup::kSystemFile
                                                   << ", which a passed-over file leads to");
  }
  ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  const fs::path userFile = folder_ / "config/qinglan/settings.json";
  fs::create_directories(userFile.parent_path());
  fs::copy_file(folder_ / "settings.json", userFile);
  ASSERT_EQ(::chmod(userFile.parent_path().c_str(), 0777), 0);
  const auto spoiled = playGuide(QINGLAN_PROGRAM, "spoiled", false);
  EXPECT_EQ(spoiled.code, 0) << spoiled.output;
  EXPECT_NE(spoiled.output.find("qinglan: the settings file " + userFile.string() +
                                " is not used: " + userFile.parent_path().string() +
                                " can be written by other users (mode 0777)"),
            std::string::npos)
      << spoiled.output;
  EXPECT_NE(spoiled.output.find("so the server stand-in's test values are used"), std::string::npos)
      << spoiled.output;
  EXPECT_EQ(spoiled.output.find("no settings file"), std::string::npos) << spoiled.output;
  ASSERT_EQ(::chmod(userFile.parent_path().c_str(), 0700), 0);
  const auto read = playGuide(QINGLAN_PROGRAM, "read", false);
  EXPECT_EQ(read.code, 0) << read.output;
  EXPECT_EQ(read.output.find("settings"), std::string::npos) << read.output;
}

TEST(ProgramManualPage, DescribesEveryOptionTheProgramTakes) {
  std::ifstream in(QINGLAN_MAN_PAGE);
  ASSERT_TRUE(in) << QINGLAN_MAN_PAGE;
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each option of the usage, as the page writes it, at the start of an entry of its options.
  const std::string usage = AppOptions::kUsage;
  int options = 0;
  for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
    const std::size_t end = usage.find_first_of(" ]|", at);
    const std::string name = usage.substr(at, end - at);
    std::string written;  // roff's minus signs
    for (char c : name) written += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(".TP\n\\fB" + written), std::string::npos) << name << " is not in the manual page";
    ++options;
  }
  EXPECT_GE(options, 12);
  EXPECT_NE(page.find("qinglan " QINGLAN_VERSION), std::string::npos);
}

}  // namespace
