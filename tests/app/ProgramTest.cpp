#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>

#include "core/session/AccountTraces.h"
#include "platform/base/BuildSettings.h"
#include "platform/store/DataFolderLock.h"
#include "platform/store/SettingsStore.h"
#include "server-standin/Server.h"
#include "support/ChildProcess.h"
#include "support/HostileInput.h"
#include "support/RootOnlySkips.h"
#include "support/StandinSettings.h"

namespace {

// The built program against an in-process server, each run in a fresh folder.
class ProgramTest : public ::testing::Test {
 protected:
  // The server must be up before the settings are written, because its address goes into them. If
  // it does not start, the fatal assertion leaves here early and GoogleTest skips the test's body,
  // though TearDown still runs.
  void SetUp() override {
    // A random number and the process id together keep test processes running side by side out of
    // each other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("qinglan-program-" + std::to_string(std::random_device{}()) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(server_.start());
    support::writeStandinSettings(folder_ / "settings.json", server_.baseAddress());
  }

  void TearDown() override {
    server_.stop();
    // The overload taking an error code does not throw, so a folder that cannot be fully removed
    // does not fail a test that has otherwise passed.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The path is the same on each call and the old text is overwritten, so options built earlier
  // pick up a new script without being rebuilt. It also means two programs started with different
  // scripts cannot overlap here.
  std::filesystem::path writeScript(const std::string& text) {
    const auto path = folder_ / "script.txt";
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before a program is started to read it.
    std::ofstream(path) << text;
    return path;
  }

  struct Run {
    int code;
    std::string output;
  };
  // Takes the options without the program's own path, which it puts in front. It blocks until the
  // program has ended or the time limits pass, so it suits only runs that end by themselves.
  Run run(std::vector<std::string> args) {
    args.insert(args.begin(), QINGLAN_PROGRAM);
    support::ChildProcess program(args);
    // An ASSERT cannot be used here, as GoogleTest allows it only in functions returning void; a
    // failed start is recorded and the caller's check of the code follows.
    EXPECT_TRUE(program.started());
    std::string output = program.output(60);
    return {program.waitForExit(30), output};
  }

  // The order is relied on: tests replace the settings path as element 1 and the data folder as
  // element 3. Adding or moving an option before those breaks them without a compile error.
  std::vector<std::string> standardArgs(const std::filesystem::path& script) {
    return {"--settings", (folder_ / "settings.json").string(),
            "--data-dir", (folder_ / "data").string(),
            "--script",   script.string(),
            "--shots",    (folder_ / "shots").string()};
  }

  std::filesystem::path folder_;
  standin::Server server_;
};

TEST_F(ProgramTest, FirstRunShowsTheGuideAndTheNextRunTheFrame) {
  // The data folder does not exist yet, which is what makes this a first launch; the run below
  // uses the same folder and must land on the frame instead of the guide.
  auto first = run(standardArgs(writeScript("shot guide\n")));
  ASSERT_EQ(first.code, 0) << first.output;
  EXPECT_TRUE(std::filesystem::exists(folder_ / "shots" / "guide.png")) << first.output;
  EXPECT_TRUE(std::filesystem::exists(folder_ / "data")) << first.output;

  // The first launch was remembered in the data folder.
  auto second = run(standardArgs(writeScript("expect 精选\ntap 投资\nshot market\n")));
  ASSERT_EQ(second.code, 0) << second.output;
  EXPECT_TRUE(std::filesystem::exists(folder_ / "shots" / "market.png"));
}

// A link beside the options opens as another application's link does, once the application is up: the
// referrer's registration with its code filled in. A foreign or oversized one is refused in a short line,
// and the run goes on without it.
TEST_F(ProgramTest, ALinkBesideTheOptionsOpensOnceTheApplicationIsUpAndAnyOtherIsRefusedInALine) {
  ASSERT_EQ(run(standardArgs(writeScript("wait 0\n"))).code, 0) << "past the guide";
  auto args = standardArgs(writeScript("expect QL2026REF\nexpect 注册\n"));
  // The link stands last and without an option name, so the loop below can swap it through
  // `args.back()`. The text after `$$` is the code the script expects to see on screen.
  args.push_back("zuvodozude://quendaldaiios$$QL2026REF");
  const auto opened = run(args);
  EXPECT_EQ(opened.code, 0) << opened.output;
  EXPECT_EQ(opened.output.find("not opened"), std::string::npos) << opened.output;

  struct Case {
    std::string link;
    const char* why;
  };
  // The first link differs from the accepted one only in its scheme. The second keeps the accepted
  // start and grows by 5000 characters, so length alone is what refuses it.
  const Case cases[] = {
      {"https://example.com/quendaldaiios$$QL2026REF", "only links of zuvodozude:"},
      {"zuvodozude://quendaldaiios$$QL2026REF" + std::string(5000, 'x'), "bytes long"},
  };
  for (const Case& c : cases) {
    args.back() = c.link;
    // Only the file changes; `args` already holds its path. Reaching the home page's text shows
    // that the run went on after the refusal.
    writeScript("expect 精选\n");
    const auto refused = run(args);
    EXPECT_EQ(refused.code, 0) << refused.output;
    const auto line = refused.output.find("qinglan: the link is not opened: ");
    ASSERT_NE(line, std::string::npos) << refused.output.substr(0, 400);
    // Cuts out the one line of the refusal, from its first character up to the newline. The limit
    // of 200 below could not hold if the link of over 5000 characters were repeated in full.
    const std::string said = refused.output.substr(line, refused.output.find('\n', line) - line);
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
    EXPECT_LT(said.size(), 200u) << said;
  }
}

TEST_F(ProgramTest, WithoutAScriptItRunsUntilStoppedAndEndsCleanly) {
  // Started directly because `run` waits for the end, and this program has no script to bring it
  // there.
  support::ChildProcess program({QINGLAN_PROGRAM, "--settings", (folder_ / "settings.json").string(),
                                 "--data-dir", (folder_ / "data").string()});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitForText("qinglan: running until stopped", 60)) << program.output(0);
  // A wait of zero only looks: -1 means the process is still running. Waiting for the printed text
  // first makes sure the program is past its start when it is looked at and then signalled.
  EXPECT_EQ(program.waitForExit(0), -1) << "nothing ends it but a stop signal";
  EXPECT_EQ(program.stopWith(SIGTERM, 30), 0);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "data"));
}

TEST_F(ProgramTest, AFailedExpectEndsWithOneAndTheTextsOnScreen) {
  auto result = run(standardArgs(writeScript("expect 这段字不会出现\n")));
  EXPECT_EQ(result.code, 1) << result.output;
  EXPECT_NE(result.output.find("did not come on screen"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("on screen:"), std::string::npos) << result.output;
}

TEST_F(ProgramTest, WrongOptionsSettingsOrScriptEndWithTwoAndOneLine) {
  std::ofstream(folder_ / "plain-http.json") << R"({"api_base_address": "http://example.com"})";
  const auto badScript = folder_ / "bad.txt";
  std::ofstream(badScript) << "tap 登录\nfling left\n";
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--screen", "wide"},
      {"--screen", "200x320"},
      {"--settings", "/nonexistent/settings.json"},
      {"--settings", (folder_ / "plain-http.json").string()},
      {"--script", (folder_ / "missing.txt").string()},
      {"--settings", (folder_ / "settings.json").string(), "--script", badScript.string()},
  };
  for (const auto& args : cases) {
    auto result = run(args);
    EXPECT_EQ(result.code, 2) << args[0] << ": " << result.output;
    // This must come before the newline check. With empty output `find` gives `npos`, and `size()
    // - 1` wraps round to the same value, so the comparison below would pass with nothing printed.
    ASSERT_FALSE(result.output.empty()) << args[0];
    // The first newline being the last character means exactly one line. For "qinglan: x\n", 11
    // characters long, the newline is found at 10, which is 11 - 1; a second line would put the
    // first newline earlier.
    EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the output begins with the prefix. The same form is used for the usage text below.
    EXPECT_EQ(result.output.rfind("qinglan: ", 0), 0u) << result.output;
  }
  EXPECT_NE(run(cases.back()).output.find("line 2: unknown command \"fling\""), std::string::npos);
}

TEST_F(ProgramTest, HelpPrintsTheUsageAndEndsWell) {
  for (const char* option : {"--help", "-h"}) {
    auto result = run({option});
    EXPECT_EQ(result.code, 0) << option << ": " << result.output;
    EXPECT_EQ(result.output.rfind("usage: qinglan ", 0), 0u) << result.output;
  }
}

// Uses `lstat`, so a link is reported itself and not what it points to. The mask keeps the
// set-group-ID and sticky bits beside the permissions, which the tests with modes 02775 and 01777
// depend on. If the entry is missing the test is marked failed and 0 is returned.
unsigned entryModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Counts matches by moving on one character after each, so overlapping ones count too: "aa" is
// found twice in "aaa". Tests pass "\n" to count printed lines, and a whole message to prove it
// was said just once.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A library the program opens when first needed that turns out unusable (here: one of its name without its
// functions, found first on the loader's path) is said once, and the run goes on without what it gives.
TEST_F(ProgramTest, ALibraryOpenedLateThatCannotBeUsedIsSaidAndTheRunGoesOn) {
  ASSERT_EQ(run(standardArgs(writeScript("wait 0\n"))).code, 0);
  struct Case {
    const char* library;
    const char* folder;
    std::string script;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"librsvg-2.so.2", "rsvg-2", "expect 青岚季盈 QL-1021\nshot home\n",
       "images drawn as SVG cannot be shown: librsvg-2.so.2 has no rsvg_handle_new_from_file"},
      // The home page's answer cannot come, as when the network is down.
      {"libcurl.so.4", "curl", "expect 精选\nshot home\n",
       "the network cannot be used: libcurl.so.4 has no curl_easy_cleanup"},
  };
  const char* before = std::getenv("LD_LIBRARY_PATH");
  // The value is copied because the text `getenv` points to may change once `setenv` is called.
  // The pointer itself is used later only to tell a variable that was unset from one that was set
  // but empty.
  const std::string kept = before ? before : "";
  for (const auto& c : cases) {
    ::setenv("LD_LIBRARY_PATH", (std::string(QINGLAN_LACKING_LIBRARIES "/") + c.folder).c_str(), 1);
    // Without this, `home.png` from the previous case would satisfy the check even if this run
    // drew nothing.
    std::filesystem::remove_all(folder_ / "shots");
    const auto result = run(standardArgs(writeScript(c.script)));
    EXPECT_EQ(result.code, 0) << c.library << ": " << result.output;
    EXPECT_EQ(occurrences(result.output, c.said), 1u) << c.library << ": " << result.output;
    EXPECT_TRUE(std::filesystem::exists(folder_ / "shots" / "home.png")) << c.library;
  }
  // The variable belongs to the whole test process, so later tests would start their programs with
  // the unusable library too. The loop uses only checks that do not return early, which is what
  // lets control reach this restoring step.
  if (before) {
    ::setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
  } else {
    ::unsetenv("LD_LIBRARY_PATH");
  }
}

// A run with the stand-in's settings and one more key, which no setting reads.
struct KeyRun {
  std::filesystem::path settings;
  int code;
  std::string output;
};

TEST_F(ProgramTest, UnknownSettingsKeysAreWarnedAboutByNameWithTheirControlCharactersEscaped) {
  // Builds a settings file that is good but for one added key, writes it beside the normal one and
  // points element 1 of the options at it. `dump` escapes control characters below 0x20, so even a
  // hostile key makes valid JSON and the program gets as far as warning about it.
  auto runWithKey = [&](const std::string& key) {
    Json settings = Json::parse(std::ifstream(folder_ / "settings.json"));
    settings[key] = "400-000-0001";
    const auto path = folder_ / "extra.json";
    std::ofstream(path) << settings.dump();
    auto args = standardArgs(writeScript("wait 0\n"));
    args[1] = path.string();
    auto result = run(args);
    return KeyRun{path, result.code, result.output};
  };
  const auto typo = runWithKey("servce_hotline");
  EXPECT_EQ(typo.code, 0) << typo.output;
  EXPECT_NE(
      typo.output.find("qinglan: settings: unknown key \"servce_hotline\" in " + typo.settings.string()),
      std::string::npos)
      << typo.output;

  // A key is the file's text: an escape sequence or a NUL in it must not reach the terminal.
  const auto hostile = runWithKey(std::string("\x1b]0;owned\x07\x1b[2Jkey\0tail\xc2\x9b", 24));
  EXPECT_EQ(hostile.code, 0) << hostile.output;
  EXPECT_NE(hostile.output.find("unknown key \"?]0;owned??[2Jkey?tail?\" in "), std::string::npos)
      << hostile.output;
  for (char control : {'\x1b', '\x07', '\0'}) {
    EXPECT_EQ(hostile.output.find(control), std::string::npos) << static_cast<int>(control);
  }
}

// A folder of the user's where another user made the client's stores before it was the user's alone: the
// user's account would go into their files and their key.
TEST_F(ProgramTest, StoresAndCachesAnotherUserMadeInASharedDataFolderEndTheStartNamingTheEntry) {
  namespace fs = std::filesystem;
  const fs::path data = folder_ / "data";
  fs::create_directories(data / "Caches" / "images");
  // Opening the real store and writing to it makes a genuine database, so the refusal expected
  // later is about who owns the file and not about what is in it.
  store::SettingsStore::open(data)->setString("planted", "theirs");
  std::ofstream(data / "credentials.key", std::ios::binary) << std::string(32, 'k');
  const std::vector<std::pair<fs::path, unsigned>> planted = {
      {data / "settings.sqlite", 0666}, {data / "credentials.key", 0644}, {data / "Caches" / "images", 0777}};
  for (const auto& [entry, mode] : planted) {
    fs::permissions(entry, static_cast<fs::perms>(mode));
    // Giving an entry to another user needs root's rights, so without them the test is skipped. It
    // is `lchown` so that the entry itself changes hands.
    if (::lchown(entry.c_str(), 65534, 65534) != 0)
      QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::anotherUsersEntry);
  }
  // Nobody but the owner can write the folder itself, which keeps this apart from the next test:
  // here the owner of an entry must cause the refusal, not the mode of the folder.
  fs::permissions(data, static_cast<fs::perms>(0755));
  struct Seen {
    std::string bytes;
    unsigned mode;
  };
  auto look = [](const fs::path& entry) {
    std::ifstream in(entry, std::ios::binary);
    return Seen{fs::is_regular_file(entry) ? std::string(std::istreambuf_iterator<char>(in), {}) : "",
                entryModeOf(entry)};
  };
  // Taken in the order of `planted`, since the comparison after the run pairs the two lists by
  // index. For a folder only the mode is compared, its bytes being left empty.
  std::vector<Seen> before;
  for (const auto& [entry, mode] : planted) before.push_back(look(entry));

  auto result = run(standardArgs(writeScript("wait 0\n")));

  EXPECT_EQ(result.code, 2) << result.output;
  EXPECT_EQ(occurrences(result.output, "\n"), 1u) << result.output;
  EXPECT_NE(result.output.find((data / "settings.sqlite").string() + " belongs to another user (uid 65534)"),
            std::string::npos)
      << result.output;
  for (std::size_t i = 0; i < planted.size(); ++i) {
    const Seen now = look(planted[i].first);
    EXPECT_EQ(now.bytes, before[i].bytes) << planted[i].first;
    EXPECT_EQ(now.mode, before[i].mode) << planted[i].first;
  }
  EXPECT_TRUE(fs::is_empty(data / "Caches" / "images"));
  // Neither this database nor any cached image was made, so the start ended before writing the
  // user's data beside the other user's entries.
  EXPECT_FALSE(fs::exists(data / "credentials.db"));
}

// A folder others can write (a team's, one such as /tmp) lets them swap the client's files between any
// check and SQLite's open: the start ends before any store opens, saying what to do, and changes nothing.
TEST_F(ProgramTest, ADataFolderOthersCanWriteEndsTheStartNamingItsOwnerAndMode) {
  namespace fs = std::filesystem;
  const fs::path data = folder_ / "data";
  fs::create_directories(data);
  std::ofstream(data / "plan.txt") << "the team's";
  // The mode is set explicitly because the umask would otherwise decide it. The group's write bit
  // makes the folder one that others can write; the leading 2 must show up in the message and
  // still be there afterwards, so the program may not tighten the folder by itself.
  fs::permissions(data, static_cast<fs::perms>(02775));

  auto result = run(standardArgs(writeScript("wait 0\n")));

  EXPECT_EQ(result.code, 2) << result.output;
  EXPECT_EQ(occurrences(result.output, "\n"), 1u) << result.output;
  for (const std::string& part :
       std::vector<std::string>{"qinglan: cannot use the data folder " + data.string(),
                                "owned by uid " + std::to_string(::geteuid()), "with mode 2775",
                                "make it yours alone with: chmod go-w " + data.string()}) {
    EXPECT_NE(result.output.find(part), std::string::npos) << part << " in " << result.output;
  }
  EXPECT_EQ(entryModeOf(data), 02775u);
  EXPECT_FALSE(fs::exists(data / "settings.sqlite"));
  EXPECT_FALSE(fs::exists(data / "Caches"));
}

// The engine's folder with a link in it ends the start before any store or the engine opens; a link in
// the caches sets the caches folder aside, said in one line, and the start goes on with a new one.
TEST_F(ProgramTest, ALinkInTheClientsOwnFoldersEndsTheStartOrSetsTheCachesAside) {
  namespace fs = std::filesystem;
  const fs::path data = folder_ / "data";
  const fs::path theirs = folder_ / "theirs";
  fs::create_directories(theirs);
  fs::create_directories(data / "WebKit");
  fs::create_directory_symlink(theirs, data / "WebKit" / "localstorage");

  auto refused = run(standardArgs(writeScript("wait 0\n")));
  EXPECT_EQ(refused.code, 2) << refused.output;
  EXPECT_EQ(occurrences(refused.output, "\n"), 1u) << refused.output;
  EXPECT_NE(refused.output.find((data / "WebKit" / "localstorage").string() + " is a link"),
            std::string::npos)
      << refused.output;
  // A settings database here would mean that a store had been opened before the link was noticed.
  EXPECT_FALSE(fs::exists(data / "settings.sqlite"));

  // Removes the link only, not the folder it points to, so `theirs` stays available as the target
  // of the second link.
  fs::remove(data / "WebKit" / "localstorage");
  fs::create_directories(data / "Caches" / "WebKit");
  fs::create_directory_symlink(theirs, data / "Caches" / "WebKit" / "Cache");
  auto setAside = run(standardArgs(writeScript("wait 0\n")));
  EXPECT_EQ(setAside.code, 0) << setAside.output;
  // Only the start of the new name is matched, as the rest after the dash varies from run to run.
  EXPECT_EQ(occurrences(setAside.output, "it was set aside as " + (data / "Caches.corrupt-").string()), 1u)
      << setAside.output;
  EXPECT_TRUE(fs::is_directory(data / "Caches"));
  // `exists` follows links and `theirs` is still there, so a link left in the new caches folder
  // would be seen. The check after it shows that neither run wrote through a link.
  EXPECT_FALSE(fs::exists(data / "Caches" / "WebKit" / "Cache"));
  EXPECT_TRUE(fs::is_empty(theirs));
}

// A data folder the user keeps other things in, as a home folder: what is not the client's keeps its
// modes and contents, and only the client's own entries end owner-only.
TEST_F(ProgramTest, ALaunchLeavesWhatIsNotTheClientsInTheDataFolderAsItWas) {
  namespace fs = std::filesystem;
  const fs::path data = folder_ / "data";
  struct Entry {
    fs::path path;
    bool isFolder;
    unsigned mode;
  };
  // Parents stand before their children, as the loop below creates the entries in this order. The
  // modes include ones open to others, the set-group-ID bit and the sticky bit, so a blanket
  // tightening of the folder would show in at least one of them.
  const std::vector<Entry> foreign = {
      {data, true, 0755},
      {data / "tool", true, 0755},
      {data / "tool" / "config", false, 0644},
      {data / "group-share", true, 02775},
      {data / "group-share" / "doc", false, 0664},
      {data / "sockets", true, 01777},
      {data / "sockets" / "s0", false, 0666},
      {data / "readme", false, 0644},
  };
  for (const auto& e : foreign) {
    if (e.isFolder) fs::create_directories(e.path);
    if (!e.isFolder) std::ofstream(e.path) << "kept " << e.path.filename().string();
    fs::permissions(e.path, static_cast<fs::perms>(e.mode));
  }
  fs::create_directories(data / "Caches" / "images");
  std::ofstream(data / "Caches" / "images" / "avatar") << "avatar";
  fs::permissions(data / "Caches", static_cast<fs::perms>(0777));
  fs::permissions(data / "Caches" / "images" / "avatar", static_cast<fs::perms>(0644));

  auto result = run(standardArgs(writeScript("wait 0\n")));
  ASSERT_EQ(result.code, 0) << result.output;
  for (const auto& e : foreign) {
    EXPECT_EQ(entryModeOf(e.path), e.mode) << e.path;
    if (!e.isFolder) {
      std::ifstream in(e.path);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept " + e.path.filename().string());
    }
  }
  // The client's own entries are tightened in the same run that left the rest alone: the caches
  // folder goes from 0777 to 0700 and the cached file from 0644 to 0600.
  EXPECT_EQ(entryModeOf(data / "Caches"), 0700u);
  EXPECT_EQ(entryModeOf(data / "Caches" / "images" / "avatar"), 0600u);
  EXPECT_EQ(entryModeOf(data / "settings.sqlite"), 0600u);
  EXPECT_EQ(occurrences(result.output, "is used as it is"), 1u) << result.output;
}

TEST_F(ProgramTest, AFreshDataFolderIsOwnerOnlyAndALinkedOneIsRepairedLikeAPlainOne) {
  namespace fs = std::filesystem;
  auto args = standardArgs(writeScript("wait 0\n"));
  // Neither `fresh` nor `data` inside it exists, so the program has to create both, and both must
  // end owner-only.
  args[3] = (folder_ / "fresh" / "data").string();
  auto fresh = run(args);
  ASSERT_EQ(fresh.code, 0) << fresh.output;
  EXPECT_EQ(entryModeOf(folder_ / "fresh" / "data"), 0700u);
  EXPECT_EQ(entryModeOf(folder_ / "fresh"), 0700u);

  const fs::path real = folder_ / "real";
  fs::create_directories(real / "Caches" / "images");
  std::ofstream(real / "Caches" / "images" / "avatar") << "avatar";
  fs::permissions(real, static_cast<fs::perms>(0755));
  fs::permissions(real / "Caches", static_cast<fs::perms>(0777));
  fs::permissions(real / "Caches" / "images" / "avatar", static_cast<fs::perms>(0644));
  fs::create_directory_symlink(real, folder_ / "linked");
  args[3] = (folder_ / "linked").string();
  auto linked = run(args);
  ASSERT_EQ(linked.code, 0) << linked.output;
  EXPECT_TRUE(fs::is_symlink(folder_ / "linked"));
  // In the previous test a folder of mode 0755 kept it, because it also held entries that were not
  // the client's. This one holds only `Caches`, so it is tightened to 0700.
  EXPECT_EQ(entryModeOf(real), 0700u) << "it holds only the client's entries";
  EXPECT_EQ(entryModeOf(real / "Caches"), 0700u);
  EXPECT_EQ(entryModeOf(real / "Caches" / "images" / "avatar"), 0600u);
  EXPECT_EQ(entryModeOf(real / "settings.sqlite"), 0600u) << "the stores live in the same real folder";
  // The message gives the real folder, not the link that was passed. The expected path goes
  // through `canonical` because the temporary folder's own path may contain links as well.
  EXPECT_NE(linked.output.find("in " + fs::canonical(real).string() + " were open to others"),
            std::string::npos)
      << linked.output;
}

TEST_F(ProgramTest, AScriptOrSettingsThatIsNoRegularFileOrCannotBeHeldEndsWithTwoAtOnceNamingIt) {
  // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody does
  // here, so a program that simply opened it would hang instead of answering.
  const std::string fifo = (folder_ / "named.pipe").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Json settings = Json::parse(std::ifstream(folder_ / "settings.json"));
  const auto hostile = folder_ / "hostile.json";
  // The number is valid JSON grammar but far beyond the largest double, about 1.8e308, so the
  // reader must report its range instead of taking it as infinity.
  std::ofstream(hostile) << support::withHostileValue(settings.dump(), "1e999");
  const std::string good = (folder_ / "settings.json").string();
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--settings", good, "--script", fifo},
       "qinglan: cannot read the script " + fifo + ": a named pipe, not a regular file\n"},
      {{"--settings", good, "--script", folder_.string()},
       "qinglan: cannot read the script " + folder_.string() + ": a folder, not a regular file\n"},
      {{"--settings", good, "--script", "/dev/zero"},
       "qinglan: cannot read the script /dev/zero: a device, not a regular file\n"},
      {{"--settings", fifo},
       "qinglan: settings: cannot read " + fifo + ": a named pipe, not a regular file\n"},
      {{"--settings", hostile.string()},
       "qinglan: settings: " + hostile.string() + " is not valid JSON (a value out of range)\n"},
  };
  for (const auto& c : cases) {
    auto result = run(c.args);
    EXPECT_EQ(result.code, 2) << c.args.back() << ": " << result.output;
    // The whole output is compared, so an extra line before or after the message fails the case as
    // well.
    EXPECT_EQ(result.output, c.line);
  }
}

// Whatever the program is doing, SIGINT and SIGTERM end it: a run until stopped ends cleanly (0) once
// its loop listens; any other moment (the start, a script playing) ends as the signal ends programs.
TEST_F(ProgramTest, AStopSignalEndsTheProgramAtEveryMoment) {
  // After the first launch (the guide) the frame's home page asks the server for its lists at once.
  ASSERT_EQ(run(standardArgs(writeScript("shot guide\n"))).code, 0);
  // The wait is far longer than the time limits below, so the script cannot finish first and pass
  // its own ending off as the signal's.
  const auto script = writeScript("wait 600\n");
  const std::vector<std::string> untilStopped = {QINGLAN_PROGRAM, "--settings",
                                                 (folder_ / "settings.json").string(), "--data-dir",
                                                 (folder_ / "data").string()};
  auto playing = standardArgs(script);
  playing.insert(playing.begin(), QINGLAN_PROGRAM);
  // A playing script prints no line to wait for here, so the arrival of a request at the server
  // serves as the sign that the application is up. `atOnce` waits for nothing and may hit any
  // point of the start.
  enum class Moment { atOnce, onceRunning, onceARequestCame };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Moment moment;
    bool mayEndCleanly;
  } cases[] = {
      {"a script run, at once", playing, Moment::atOnce, false},
      {"a script run, while it plays", playing, Moment::onceARequestCame, false},
      {"a run until stopped, at once", untilStopped, Moment::atOnce, true},
      {"a run until stopped, once it runs", untilStopped, Moment::onceRunning, true},
  };
  for (const auto& c : cases) {
    for (const int signal : {SIGINT, SIGTERM}) {
      const std::string what = std::string(c.name) + ", " + strsignal(signal);
      // Drops what earlier runs asked for; otherwise `waitForRequests(1, ...)` would return at
      // once and the signal would come before this program was playing.
      server_.clearRequests();
      support::ChildProcess program(c.args);
      ASSERT_TRUE(program.started()) << what;
      if (c.moment == Moment::onceRunning) {
        ASSERT_TRUE(program.waitForText("qinglan: running until stopped", 60))
            << what << ": " << program.output(0);
      } else if (c.moment == Moment::onceARequestCame) {
        ASSERT_TRUE(server_.waitForRequests(1, 60)) << what << ": no request came; " << program.output(0);
      }
      const int code = program.stopWith(signal, 60);
      EXPECT_NE(code, -1) << what << ": still running a minute after the signal; " << program.output(0);
      // The still-running case is already reported, and -1 would only fail the checks below a
      // second time.
      if (code == -1) continue;
      if (c.moment == Moment::onceRunning) {
        // Once the loop has announced itself, only a clean 0 will do. A signal sent at once to the
        // same kind of run may arrive on either side of that point, so there both 0 and the
        // signal's code are accepted.
        EXPECT_EQ(code, 0) << what << ": " << program.output(0);
      } else if (!(c.mayEndCleanly && code == 0)) {
        // Ending by a signal is counted as 128 plus its number: 130 for SIGINT, which is 2, and
        // 143 for SIGTERM, which is 15.
        EXPECT_EQ(code, 128 + signal) << what << ": " << program.output(0);
      }
    }
  }
}

// One client per data folder: a second one, headless or window, scripted or not, ends at once naming the
// folder and the first one's process; once the first has ended, however it ended, the next one runs.
TEST_F(ProgramTest, ASecondClientOnTheSameDataFolderEndsWithTwoNamingTheFolderAndTheFirstsProcess) {
  namespace fs = std::filesystem;
  const fs::path data = folder_ / "data";
  const std::vector<std::string> untilStopped = {
      QINGLAN_PROGRAM, "--settings", (folder_ / "settings.json").string(), "--data-dir", data.string()};
  auto scripted = standardArgs(writeScript("wait 0\n"));
  // The program's path is dropped from the first list because `run` adds it again; left in, it
  // would be passed as an argument.
  std::vector<std::vector<std::string>> seconds = {{untilStopped.begin() + 1, untilStopped.end()}, scripted};
  // The window program refuses before it opens its window, so no display is needed to see it.
  if (fs::exists(fs::path(QINGLAN_PROGRAM).parent_path() / "qinglan-window")) {
    auto window = scripted;
    window.push_back("--window");
    seconds.push_back(window);
  } else {
    std::cout << "the window program is not built: its second client is not tried\n";
  }
  // SIGKILL gives the first client no chance to clean up, so a next run that starts after it shows
  // that whatever the first one leaves behind does not block the folder.
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    support::ChildProcess first(untilStopped);
    ASSERT_TRUE(first.started());
    // The second client may start only after this line is printed; before it, the first one might
    // not hold the folder yet, and `canonical` below throws if the folder is not there.
    ASSERT_TRUE(first.waitForText("qinglan: running until stopped", 60)) << first.output(0);
    const std::string line = "qinglan: the data folder " + fs::canonical(data).string() +
                             " is in use by another qinglan (pid " + std::to_string(first.pid()) +
                             "); one client runs per data folder: end that one, or give another --data-dir\n";
    for (const auto& args : seconds) {
      auto second = run(args);
      EXPECT_EQ(second.code, 2) << args.back() << ": " << second.output;
      EXPECT_EQ(second.output, line) << args.back();
    }
    ASSERT_NE(first.stopWith(signal, 30), -1);
    auto next = run(scripted);
    EXPECT_EQ(next.code, 0) << next.output;
  }
}

// What a copy or sync tool does to the lock file while a client runs: the next client is still refused,
// naming the first one's process.
TEST_F(ProgramTest, ALockFileCopiedOverRenamedOrRemovedWhileAClientRunsLetsNoSecondOneIn) {
  namespace fs = std::filesystem;
  const fs::path data = folder_ / "data";
  const std::vector<std::string> untilStopped = {
      QINGLAN_PROGRAM, "--settings", (folder_ / "settings.json").string(), "--data-dir", data.string()};
  struct Row {
    const char* what;
    std::function<void(const fs::path& lock)> act;
  };
  const Row rows[] = {
      {"replaced by a copy renamed over it",
       [](const fs::path& lock) {
         // The copy carries process id 1, yet the refusal is expected to give the first client's
         // own id, so the text of the file now under that name cannot be the only source. The
         // rename also puts a different file there, and a lock taken on the old one does not move
         // to it.
         std::ofstream(lock.string() + ".sync") << "1\n";
         fs::rename(lock.string() + ".sync", lock);
       }},
      {"renamed", [](const fs::path& lock) { fs::rename(lock, lock.string() + ".old"); }},
      {"removed", [](const fs::path& lock) { fs::remove(lock); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    support::ChildProcess first(untilStopped);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForText("qinglan: running until stopped", 60)) << first.output(0);
    row.act(data / store::DataFolderLock::kFileName);
    auto second = run(standardArgs(writeScript("wait 0\n")));
    EXPECT_EQ(second.code, 2) << second.output;
    EXPECT_EQ(second.output, "qinglan: the data folder " + fs::canonical(data).string() +
                                 " is in use by another qinglan (pid " + std::to_string(first.pid()) +
                                 "); one client runs per data folder: end that one, or give another "
                                 "--data-dir\n");
    // The first client must be gone before the next row starts its own on the same folder, or that
    // one would be refused in turn.
    ASSERT_NE(first.stopWith(SIGTERM, 30), -1);
  }
}

// A logout killed before it ended (here: its mark, as a window run with pages leaves the engine's stores)
// is finished by the next start, in either engine mode, before any page or login.
TEST_F(ProgramTest, AStartFindingAnUnfinishedLogoutRemovesTheAccountsTracesAndTheEnginesStores) {
  namespace fs = std::filesystem;
  const fs::path data = folder_ / "data";
  const std::vector<std::vector<std::string>> modes = {{}, {"--web-engine", "headless"}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.empty() ? "default" : mode.back());
    auto args = standardArgs(writeScript("wait 0\n"));
    // Comes before the engine mode is added to the options, so the traces are planted in a folder
    // made by a default run in both rounds.
    ASSERT_EQ(run(args).code, 0) << "a first run makes the folder";
    // The engine's cookies and disk cache of a window run with pages, and a caches folder set aside.
    const std::vector<fs::path> traces = {data / "WebKit" / "cookies.sqlite",
                                          data / "Caches" / "WebKit" / "CacheStorage" / "recharge.html",
                                          data / "Caches.corrupt-20260101T000000Z" / "images" / "head.png"};
    for (const auto& file : traces) {
      fs::create_directories(file.parent_path());
      std::ofstream(file) << "partner_session=10086";
    }
    {
      // The inner block ends the store's use before the program starts on the same folder; the
      // results are later read through a store opened anew.
      auto settings = store::SettingsStore::open(data);
      // This key is the mark of the logout under way. The next start is expected to act on it and
      // then remove it, together with the account value set beside it.
      settings->setString(AccountTraces::kClearingKey, "logout:10086");
      settings->setString(AppDefaultUtil::kAccoundKey, "12580.50");
    }
    args.insert(args.end(), mode.begin(), mode.end());
    auto next = run(args);
    ASSERT_EQ(next.code, 0) << next.output;
    // Checks the enclosing folder and not just the file, so emptying it is not enough. For the
    // cookies that is the whole `WebKit` folder, and for the caches set aside it is their `images`
    // folder.
    for (const auto& file : traces) EXPECT_FALSE(fs::exists(file.parent_path())) << file;
    auto settings = store::SettingsStore::open(data);
    EXPECT_FALSE(settings->has(AccountTraces::kClearingKey));
    EXPECT_FALSE(settings->has(AppDefaultUtil::kAccoundKey));
  }
}

// The refusal names a process only when it is a live qinglan; messages name the folder by its real path.
TEST_F(ProgramTest, ALockHeldByAnotherProgramOrAnUnusableOneIsToldWithTheFoldersRealPath) {
  namespace fs = std::filesystem;
  const fs::path data = folder_ / "data";
  // Makes the folder and leaves the lock file in it, which the test opens below without asking for
  // it to be created.
  ASSERT_EQ(run(standardArgs(writeScript("wait 0\n"))).code, 0);
  const std::string real = fs::canonical(data).string();
  const fs::path lock = data / store::DataFolderLock::kFileName;
  {
    // This test program holds the run's lock and names itself in the file, as a qinglan would.
    store::Fd holder(::open(lock.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(holder.valid());
    const std::string id = std::to_string(::getpid()) + "\n";
    // The file now names a process that is alive but is not a `qinglan`, so the message must fall
    // back to naming the lock file instead of an id.
    ASSERT_EQ(::pwrite(holder.get(), id.data(), id.size(), 0), static_cast<ssize_t>(id.size()));
    // Zeroed first because the kernel requires `l_pid` to be 0 for this kind of lock. It covers
    // the file's first byte and belongs to the open description, not to the process; with
    // close-on-exec set, the started program does not inherit that description and meets the lock
    // as a stranger's.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_len = 1;
    ASSERT_EQ(::fcntl(holder.get(), F_OFD_SETLK, &range), 0);
    auto refused = run(standardArgs(writeScript("wait 0\n")));
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.output, "qinglan: the data folder " + real +
                                  " is in use: another process holds its lock " + real +
                                  "/qinglan.lock; one client runs per data folder: end that one, or "
                                  "give another --data-dir\n");
  }
  fs::remove(lock);
  // A pipe in the lock's place must be refused by its type. The run has to end with the message
  // and not hang on opening it.
  ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
  auto refused = run(standardArgs(writeScript("wait 0\n")));
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.output, "qinglan: cannot use the data folder " + real + ": " + real +
                                "/qinglan.lock is not a regular file\n");
  // The pipe has to go, or the next run would be refused for it before reaching the stores.
  fs::remove(lock);

  // What the stores say on their own names the folder so too.
  std::ofstream(data / "credentials.db") << "not a store";
  auto warned = run(standardArgs(writeScript("wait 0\n")));
  // A credentials file that is no database is only warned about: the run still ends with 0, and
  // the warning must give the file's real path, not one under `/proc/`.
  EXPECT_EQ(warned.code, 0) << warned.output;
  EXPECT_NE(warned.output.find(real + "/credentials.db"), std::string::npos) << warned.output;
  EXPECT_EQ(warned.output.find("/proc/"), std::string::npos) << warned.output;
}

}  // namespace
