#include "platform/base/BuildSettings.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Bundle.h"
#include "platform/base/Json.h"
#include "support/HostileInput.h"
#include "support/RootOnlySkips.h"

namespace base {
namespace {

// Values that must never reach an error line or a description.
const char* const kSecrets[] = {"Zq8SecretSign9Kx", "Wp3SecretField7Y",  "739104",
                                "58203917",         "push-secret-value", "wechat-secret-value",
                                "qq-secret-value",  "share-secret-value"};

Json goodSettings() {
  return {
      {"api_base_address", "https://api.example.com"},
      {"signing_key", "Zq8SecretSign9Kx"},
      {"field_encryption_key", "Wp3SecretField7Y"},
      {"token_partner_id", "739104"},
      {"token_app_key", "58203917"},
      {"reachability_host", "api.example.com"},
      {"service_hotline", "400-123-4567"},
      {"push_api_key", "push-secret-value"},
      {"wechat_app_id", "wx1234"},
      {"wechat_app_secret", "wechat-secret-value"},
      {"qq_app_id", "1104"},
      {"qq_app_key", "qq-secret-value"},
      {"share_app_key", "share-secret-value"},
  };
}

void expectNoSecret(const std::string& line) {
  for (const char* secret : kSecrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

class BuildSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "settingsXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    BuildSettings::install(BuildSettings::standinDefaults());
  }

  std::string write(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string writeJson(const std::string& name, const Json& content) { return write(name, content.dump(2)); }

  std::string dir_;
};

TEST_F(BuildSettingsTest, LoadsEveryField) {
  auto r = BuildSettings::load(writeJson("good.json", goodSettings()));
  ASSERT_TRUE(r.ok()) << r.error;
  const BuildSettings& s = *r.settings;
  EXPECT_EQ(s.apiBaseAddress, "https://api.example.com");
  EXPECT_EQ(s.signingKey, "Zq8SecretSign9Kx");
  EXPECT_EQ(s.fieldKey, "Wp3SecretField7Y");
  EXPECT_EQ(s.partnerId, "739104");
  EXPECT_EQ(s.appKey, "58203917");
  EXPECT_EQ(s.reachabilityHost, "api.example.com");
  EXPECT_EQ(s.serviceHotline, "400-123-4567");
  EXPECT_EQ(s.pushApiKey, "push-secret-value");
  EXPECT_EQ(s.wechatAppId, "wx1234");
  EXPECT_EQ(s.wechatAppSecret, "wechat-secret-value");
  EXPECT_EQ(s.qqAppId, "1104");
  EXPECT_EQ(s.qqAppKey, "qq-secret-value");
  EXPECT_EQ(s.shareAppKey, "share-secret-value");
}

TEST_F(BuildSettingsTest, InstalledApplicationsAreOptionalSchemes) {
  auto none = BuildSettings::load(writeJson("none.json", goodSettings()));
  ASSERT_TRUE(none.ok()) << none.error;
  EXPECT_TRUE(none.settings->installedApplications.empty());

  Json two = goodSettings();
  two["installed_applications"] = {"weixin", "MQQ"};
  auto listed = BuildSettings::load(writeJson("two.json", two));
  ASSERT_TRUE(listed.ok()) << listed.error;
  EXPECT_EQ(listed.settings->installedApplications, (std::vector<std::string>{"weixin", "mqq"}));

  const Json bad[] = {"weixin",          Json::array({1}),      Json::array({"weixin://"}),
                      Json::array({""}), Json::array({"9app"}), Json::array({std::string(65, 'a')})};
  for (const auto& value : bad) {
    Json settings = goodSettings();
    settings["installed_applications"] = value;
    auto r = BuildSettings::load(writeJson("bad.json", settings));
    EXPECT_FALSE(r.ok()) << value.dump();
    EXPECT_NE(r.error.find("installed_applications"), std::string::npos) << r.error;
  }
}

TEST(BuildSettingsAddress, OnlyHttpsOrLoopbackHttpMayCarryData) {
  const std::pair<const char*, bool> cases[] = {
      {"https://api.example.com", true}, {"http://127.0.0.1:8808", true}, {"http://localhost", true},
      {"http://api.example.com", false}, {"ftp://127.0.0.1", false},      {"", false},
  };
  for (const auto& [address, allowed] : cases)
    EXPECT_EQ(BuildSettings::isAllowedBaseAddress(address), allowed) << address;
}

TEST_F(BuildSettingsTest, TheDownloadHostIsAnOptionalHostName) {
  auto none = BuildSettings::load(writeJson("none.json", goodSettings()));
  ASSERT_TRUE(none.ok()) << none.error;
  EXPECT_TRUE(none.settings->downloadHost.empty());

  Json named = goodSettings();
  named["download_host"] = "dl.example.com";
  auto given = BuildSettings::load(writeJson("named.json", named));
  ASSERT_TRUE(given.ok()) << given.error;
  EXPECT_EQ(given.settings->downloadHost, "dl.example.com");

  for (const Json& value : {Json(""), Json("dl.example.com/x"), Json(7)}) {
    Json settings = goodSettings();
    settings["download_host"] = value;
    auto r = BuildSettings::load(writeJson("bad.json", settings));
    EXPECT_FALSE(r.ok()) << value.dump();
    EXPECT_NE(r.error.find("download_host"), std::string::npos) << r.error;
  }
}

TEST_F(BuildSettingsTest, UnreadableOrMalformedFilesNameTheFile) {
  const std::string missing = dir_ + "/none.json";
  // Unterminated right after a secret: the parser's own message would quote it.
  const std::string badJson = write("bad.json", R"({"signing_key": "Zq8SecretSign9Kx)");
  const std::string array = write("array.json", R"(["Zq8SecretSign9Kx"])");
  struct Case {
    std::string path;
    std::string want;
  } cases[] = {
      {missing, "settings: cannot read " + missing + ": No such file or directory"},
      {dir_, "settings: cannot read " + dir_ + ": a folder, not a regular file"},
      {badJson, "settings: " + badJson + " is not valid JSON (at byte 34)"},
      {array, "settings: " + array + " must hold a JSON object"},
  };
  for (const auto& c : cases) {
    auto r = BuildSettings::load(c.path);
    EXPECT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error, c.want);
    expectNoSecret(r.error);
  }
}

TEST_F(BuildSettingsTest, AFileThatIsNoRegularFileOfBoundedSizeIsRefusedWithoutReadingIt) {
  const std::string fifo = dir_ + "/settings.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string large = goodSettings().dump();
  large.insert(1, "\"padding\": \"" + std::string(1 << 20, 'x') + "\", ");
  const std::string big = write("big.json", large);
  struct Case {
    std::string path;
    std::string want;
  } cases[] = {
      {fifo, "settings: cannot read " + fifo + ": a named pipe, not a regular file"},
      {"/dev/zero", "settings: cannot read /dev/zero: a device, not a regular file"},
      {big, "settings: cannot read " + big + ": larger than 1048576 bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildSettings::load(c.path).error, c.want);
}

TEST_F(BuildSettingsTest, ValuesNoSettingReadsStillFailAsInvalidJsonWhenTheyCannotBeHeld) {
  for (const auto& value : support::hostileJsonValues()) {
    const std::string path =
        write("hostile.json", support::withHostileValue(goodSettings().dump(), value.text));
    const auto r = BuildSettings::load(path);
    EXPECT_FALSE(r.ok()) << value.name;
    EXPECT_EQ(r.error.rfind("settings: " + path + " is not valid JSON (", 0), 0u)
        << value.name << ": " << r.error;
    expectNoSecret(r.error);
  }
  EXPECT_EQ(
      BuildSettings::load(write("x.json", support::withHostileValue(goodSettings().dump(), "1e999"))).error,
      "settings: " + dir_ + "/x.json is not valid JSON (a value out of range)");
}

TEST_F(BuildSettingsTest, EachMissingKeyIsNamed) {
  const Json good = goodSettings();
  for (const auto& [key, value] : good.items()) {
    Json settings = good;
    settings.erase(key);
    const std::string path = writeJson("missing.json", settings);
    auto r = BuildSettings::load(path);
    EXPECT_FALSE(r.ok()) << key;
    EXPECT_EQ(r.error, "settings: \"" + key + "\" is missing in " + path);
    expectNoSecret(r.error);
  }
}

TEST_F(BuildSettingsTest, BadValuesAreRefusedWithoutShowingThem) {
  const std::string kHttps = "settings: \"api_base_address\" must use https (plain http only for loopback)";
  const std::string kAddress = "settings: \"api_base_address\" must be an http or https address";
  struct Case {
    const char* key;
    Json value;
    std::string wantPrefix;
  } cases[] = {
      {"token_partner_id", 739104, "settings: \"token_partner_id\" must be a text in "},
      {"signing_key", nullptr, "settings: \"signing_key\" must be a text in "},
      {"signing_key", "Zq8SecretSign9K", "settings: \"signing_key\" must be 16 letters and digits"},
      {"signing_key", "Zq8SecretSign9Kx1", "settings: \"signing_key\" must be 16 letters and digits"},
      {"signing_key", "Zq8SecretSign9K-", "settings: \"signing_key\" must be 16 letters and digits"},
      {"field_encryption_key", "Wp3SecretField7",
       "settings: \"field_encryption_key\" must be 16 letters and digits"},
      {"field_encryption_key", "Wp3SecretField7Y ",
       "settings: \"field_encryption_key\" must be 16 letters and digits"},
      {"token_partner_id", "73910", "settings: \"token_partner_id\" must be 6 digits"},
      {"token_partner_id", "73910a", "settings: \"token_partner_id\" must be 6 digits"},
      {"token_app_key", "582039170", "settings: \"token_app_key\" must be 8 digits"},
      {"reachability_host", "", "settings: \"reachability_host\" must be a host name or address"},
      {"service_hotline", "", "settings: \"service_hotline\" must not be empty"},
      {"api_base_address", "http://api.example.com", kHttps},
      {"api_base_address", "http://10.0.0.1:8808", kHttps},
      {"api_base_address", "http://127.0.0.1.example.com", kHttps},
      {"api_base_address", "http://localhost.example.com", kHttps},
      {"api_base_address", "ftp://api.example.com", kAddress},
      {"api_base_address", "api.example.com", kAddress},
      {"api_base_address", "https://", kAddress},
      {"api_base_address", "https://api.example.com/app", kAddress},
      {"api_base_address", "https://api.example.com?x=1", kAddress},
      {"api_base_address", "https://user:Zq8SecretSign9Kx@api.example.com", kAddress},
      {"api_base_address", "https://api.example.com:", kAddress},
      {"api_base_address", "https://api.example.com:99999", kAddress},
      {"api_base_address", "https://[::1", kAddress},
  };
  for (const auto& c : cases) {
    Json settings = goodSettings();
    settings[c.key] = c.value;
    const std::string path = writeJson("bad.json", settings);
    auto r = BuildSettings::load(path);
    EXPECT_FALSE(r.ok()) << c.key << " = " << c.value.dump();
    EXPECT_EQ(r.error.rfind(c.wantPrefix, 0), 0u) << r.error;
    // Every error names the file it is about.
    EXPECT_TRUE(r.error.ends_with(" in " + path)) << r.error;
    expectNoSecret(r.error);
  }
}

TEST_F(BuildSettingsTest, UnknownKeysAreWarnedAboutAndTheSettingsStillLoad) {
  Json settings = goodSettings();
  settings["signing_kye"] = "Zq8SecretSign9Kx";
  settings["comment"] = "staging";
  const std::string path = writeJson("typo.json", settings);
  auto r = BuildSettings::load(path);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.settings->signingKey, "Zq8SecretSign9Kx");
  EXPECT_EQ(r.warnings,
            (std::vector<std::string>{"settings: unknown key \"comment\" in " + path + " is ignored",
                                      "settings: unknown key \"signing_kye\" in " + path + " is ignored"}));
  for (const auto& warning : r.warnings) expectNoSecret(warning);
  EXPECT_TRUE(BuildSettings::load(writeJson("good.json", goodSettings())).warnings.empty());
}

TEST_F(BuildSettingsTest, PlainHttpOnlyForLoopbackAndNoTrailingSlash) {
  struct Case {
    const char* address;
    const char* want;
  } cases[] = {
      {"https://api.example.com/", "https://api.example.com"},
      {"HTTPS://Api.Example.com:8443", "HTTPS://Api.Example.com:8443"},
      {"http://127.0.0.1:8808", "http://127.0.0.1:8808"},
      {"http://127.9.8.7", "http://127.9.8.7"},
      {"http://localhost:8808/", "http://localhost:8808"},
      {"http://[::1]:8808", "http://[::1]:8808"},
  };
  for (const auto& c : cases) {
    Json settings = goodSettings();
    settings["api_base_address"] = c.address;
    auto r = BuildSettings::load(writeJson("ok.json", settings));
    ASSERT_TRUE(r.ok()) << c.address << ": " << r.error;
    EXPECT_EQ(r.settings->apiBaseAddress, c.want);
  }
}

TEST_F(BuildSettingsTest, StandinFileHoldsTheCompiledInValues) {
  auto r = BuildSettings::load((Bundle::defaultResourceDirectory() / "settings" / "standin.json").string());
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(*r.settings, BuildSettings::standinDefaults());
  EXPECT_EQ(r.settings->apiBaseAddress, "http://127.0.0.1:8808");
}

TEST_F(BuildSettingsTest, OptionWinsOverEnvironmentWhichWinsOverDefaults) {
  Json fromOption = goodSettings();
  fromOption["service_hotline"] = "option";
  Json fromEnv = goodSettings();
  fromEnv["service_hotline"] = "env";
  const std::string optionFile = writeJson("option.json", fromOption);
  const std::string envFile = writeJson("env.json", fromEnv);

  struct Case {
    std::vector<std::string> args;
    const char* env;
    std::string wantHotline;
  } cases[] = {
      {{"qinglan", "--settings", optionFile}, envFile.c_str(), "option"},
      {{"qinglan", "--settings=" + optionFile}, envFile.c_str(), "option"},
      {{"qinglan"}, envFile.c_str(), "env"},
      {{"qinglan", "--other"}, nullptr, "400-000-0000"},
      {{"qinglan"}, "", "400-000-0000"},
  };
  for (const auto& c : cases) {
    auto r = BuildSettings::resolve(c.args, c.env);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.settings->serviceHotline, c.wantHotline) << c.args.back();
  }
}

TEST_F(BuildSettingsTest, ResolveReportsABadChoiceInsteadOfFallingBack) {
  const std::string missing = dir_ + "/none.json";
  auto named = BuildSettings::resolve({"qinglan", "--settings", missing}, nullptr);
  EXPECT_EQ(named.error, "settings: cannot read " + missing + ": No such file or directory");
  auto fromEnv = BuildSettings::resolve({"qinglan"}, missing.c_str());
  EXPECT_EQ(fromEnv.error, "settings: cannot read " + missing + ": No such file or directory");
  for (const auto& args : {std::vector<std::string>{"qinglan", "--settings"},
                           std::vector<std::string>{"qinglan", "--settings="}}) {
    auto r = BuildSettings::resolve(args, nullptr);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, "settings: \"--settings\" needs the name of a settings file");
  }
}

namespace fs = std::filesystem;

// A file named on purpose that another user could have written is refused by name, never read in part.
TEST_F(BuildSettingsTest, ANamedFileAnotherUserCouldChangeIsRefusedNamingWhy) {
  struct Row {
    const char* what;
    bool needsRoot;
    std::function<void(const std::string& file)> spoil;
    std::string said;  // after "settings: FILE is not used: "; "@" stands for the test's folder
  };
  const Row rows[] = {
      {"open to others' writing", false, [](auto& f) { ASSERT_EQ(::chmod(f.c_str(), 0666), 0); },
       "@/open/settings.json can be written by other users (mode 0666); "},
      {"in a folder the group can write", false,
       [](auto& f) { ASSERT_EQ(::chmod(fs::path(f).parent_path().c_str(), 0770), 0); },
       "@/open can be written by other users (mode 0770) and is not sticky; "},
      {"another user's", true, [](auto& f) { ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0); },
       "@/open/settings.json belongs to uid 65534"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The rows needing the superuser come last.
    if (row.needsRoot && ::geteuid() != 0) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::anotherUsersEntry);
    fs::create_directories(dir_ + "/open");
    ASSERT_EQ(::chmod((dir_ + "/open").c_str(), 0700), 0);
    const std::string file = writeJson("open/settings.json", goodSettings());
    ASSERT_TRUE(BuildSettings::load(file).ok());
    row.spoil(file);
    std::string said = row.said;
    said.replace(said.find('@'), 1, fs::canonical(dir_).string());
    for (const auto& r : {BuildSettings::resolve({"qinglan", "--settings", file}, nullptr),
                          BuildSettings::resolve({"qinglan"}, file.c_str())}) {
      EXPECT_FALSE(r.ok());
      EXPECT_EQ(r.error.rfind("settings: " + file + " is not used: " + said, 0), 0u) << r.error;
      expectNoSecret(r.error);
    }
    fs::remove_all(dir_ + "/open");
  }
}

TEST_F(BuildSettingsTest, InstalledSettingsAreCurrent) {
  EXPECT_EQ(BuildSettings::current(), BuildSettings::standinDefaults());
  auto r = BuildSettings::load(writeJson("good.json", goodSettings()));
  ASSERT_TRUE(r.ok()) << r.error;
  BuildSettings::install(*r.settings);
  EXPECT_EQ(BuildSettings::current().signingKey, "Zq8SecretSign9Kx");
}

TEST_F(BuildSettingsTest, DescriptionLeavesSecretsOut) {
  auto r = BuildSettings::load(writeJson("good.json", goodSettings()));
  ASSERT_TRUE(r.ok()) << r.error;
  const std::string text = r.settings->describe();
  EXPECT_NE(text.find("https://api.example.com"), std::string::npos) << text;
  EXPECT_NE(text.find("400-123-4567"), std::string::npos) << text;
  expectNoSecret(text);
}

}  // namespace
}  // namespace base
