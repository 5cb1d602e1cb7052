/*
 * Pins down how a script's text becomes commands, the words a malformed line is answered with, and
 * which files Script::load agrees to read. Both parse and load return a result whose ok() must
 * hold before its script is dereferenced, so the tests that look at commands assert it first. The
 * tour test reads the scripts in the resource folder, so an edit to those can fail it with the
 * parser unchanged.
 */
#include "app/Script.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Bundle.h"
#include "support/HostileInput.h"

namespace {

using Kind = ScriptCommand::Kind;

TEST(Script, ReadsEveryCommandWithItsLineAndSkipsCommentsAndBlanks) {
  // Line numbers count from 1 and include what is skipped: the comment and the blank are 1 and 2,
  // so the tap is 3. Eleven lines less those two leave nine commands. The carriage return and the
  // spare blanks must not reach a text, and the last line is read without a newline.
  const auto parsed = Script::parse(
      "# the tour\n"
      "\n"
      "tap 登录\r\n"
      "type  13800000000 \n"
      "wait 1.5\n"
      "open-url zuvodozude://quendaldaiios$$ABC\n"
      "push {\"type\": 2, \"id\": 35}\n"
      "shot home\n"
      "expect 我的账户\n"
      "shortcut 2\n"
      "swipe up");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  const auto& c = parsed.script->commands;
  ASSERT_EQ(c.size(), 9u);
  EXPECT_EQ(c[0].kind, Kind::tap);
  EXPECT_EQ(c[0].text, "登录");
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].kind, Kind::type);
  EXPECT_EQ(c[1].text, "13800000000");
  EXPECT_EQ(c[2].kind, Kind::wait);
  EXPECT_DOUBLE_EQ(c[2].seconds, 1.5);
  EXPECT_EQ(c[3].kind, Kind::openUrl);
  EXPECT_EQ(c[3].text, "zuvodozude://quendaldaiios$$ABC");
  EXPECT_EQ(c[4].kind, Kind::push);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(c[4].payload, (Json{{"type", 2}, {"id", 35}}));
  EXPECT_EQ(c[5].kind, Kind::shot);
  EXPECT_EQ(c[6].kind, Kind::expect);
  EXPECT_EQ(c[6].text, "我的账户");
  EXPECT_EQ(c[6].line, 9);
  EXPECT_EQ(c[7].kind, Kind::shortcut);
  EXPECT_EQ(c[7].index, 2u);
  EXPECT_EQ(c[8].kind, Kind::swipe);
  EXPECT_EQ(c[8].text, "up");
}

// A script of one line and the command it must read as.
struct OneLine {
  const char* line;
  Kind kind;
  const char* text;
};

// A failed assertion returns from this helper alone, so the caller's loop goes on to its next row.
void expectReadsAs(const OneLine& c) {
  const auto parsed = Script::parse(c.line);
  ASSERT_TRUE(parsed.ok()) << c.line << ": " << parsed.error;
  ASSERT_EQ(parsed.script->commands.size(), 1u) << c.line;
  EXPECT_EQ(parsed.script->commands[0].kind, c.kind) << c.line;
  EXPECT_EQ(parsed.script->commands[0].text, c.text) << c.line;
}

TEST(Script, ReadsTheCommandsForListsGridsAndFormControls) {
  const OneLine cases[] = {
      {"swipe-row 消息 3", Kind::swipeRow, "消息 3"},  {"select-row 消息 2", Kind::selectRow, "消息 2"},
      {"tap-item 卡片 5", Kind::tapItem, "卡片 5"},    {"check 接受条款", Kind::check, "接受条款"},
      {"uncheck 接受条款", Kind::uncheck, "接受条款"}, {"flip 开启自动投标", Kind::flip, "开启自动投标"},
  };
  for (const auto& c : cases) expectReadsAs(c);
  EXPECT_EQ(Script::parse("flip").error, "line 1: flip needs an argument");
}

TEST(Script, ReadsThePictureAndShareCommands) {
  const auto parsed = Script::parse("pick-photo 头像 1.jpg\nshare-target 微信");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  const auto& c = parsed.script->commands;
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].kind, Kind::pickPhoto);
  EXPECT_EQ(c[0].text, "头像 1.jpg");
  EXPECT_EQ(c[1].kind, Kind::shareTarget);
  EXPECT_EQ(c[1].text, "微信");
  EXPECT_FALSE(Script::parse("pick-photo").ok());
  EXPECT_FALSE(Script::parse("share-target ").ok());
}

TEST(Script, AMistakeNamesItsLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The wait rows fail in three ways under one message: no number, a number out of range (-1 and
  // 1e9), and a number with something after it (2s). The bytes e7 99 are the first two of the
  // three that make 登, a character cut short.
  const Case cases[] = {
      {"tap a\nclick b", "line 2: unknown command \"click\""},
      {"expect", "line 1: expect needs an argument"},
      {"wait soon", "line 1: wait takes seconds"},
      {"wait -1", "line 1: wait takes seconds"},
      {"wait 1e9", "line 1: wait takes seconds"},
      {"wait 2s", "line 1: wait takes seconds"},
      {"push [1, 2]", "line 1: push takes a JSON object"},
      {"push {\"type\": ", "line 1: push takes a JSON object"},
      {"shot ../../etc/x", "line 1: shot takes a plain file name"},
      {"shot .hidden", "line 1: shot takes a plain file name"},
      {"shortcut 4", "line 1: shortcut takes an index from 0 to 3"},
      {"shortcut -1", "line 1: shortcut takes an index from 0 to 3"},
      {"shortcut loan", "line 1: shortcut takes an index from 0 to 3"},
      {"swipe sideways", "line 1: swipe takes left, right, up or down"},
      {"swipe", "line 1: swipe needs an argument"},
      {"tap 登录\ntype \xe7\x99", "line 2: not UTF-8 text"},
      {"web-type name \xff", "line 1: not UTF-8 text"},
      {"tap \xed\xa0\x80", "line 1: not UTF-8 text"},  // a surrogate written out
      {"tap \xc0\xaf", "line 1: not UTF-8 text"},      // an overlong "/"
  };
  for (const auto& c : cases) {
    const auto parsed = Script::parse(c.text);
    EXPECT_FALSE(parsed.ok()) << c.text;
    // rfind from position 0 can match only at the front, so a message may go on after the expected
    // words and still pass.
    EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
  }
}

TEST(Script, APushWhosePayloadCannotBeHeldIsAMistakeOfItsLine) {
  for (const auto& value : support::hostileJsonValues()) {
    const auto parsed =
        Script::parse("push " + support::withHostileValue(R"({"aps":{"alert":"新消息"}})", value.text));
    EXPECT_FALSE(parsed.ok()) << value.name;
    // Bytes that are no UTF-8 are refused as the line's text before the payload is read.
    EXPECT_TRUE(parsed.error.starts_with("line 1: push takes a JSON object") ||
                parsed.error == "line 1: not UTF-8 text")
        << value.name << ": " << parsed.error;
  }
  // The counterpart of the refusals above: a check that refused whatever is not ASCII would fail
  // here.
  EXPECT_TRUE(Script::parse("tap 登录 ✓ 𠀀").ok()) << "every length of character";
}

TEST(Script, QuotedTextsKeepTheirBlanksAndReturnAndPullTakeNoArgument) {
  // One outer pair of quotes is taken off and what lies between is kept, inner quotes and last
  // blank included. Without quotes the trailing blank is dropped. A lone quote has no partner, so
  // it is itself the text.
  const OneLine cases[] = {
      {"tap \"限额说明 \"", Kind::tap, "限额说明 "},
      {"expect \" 元\"", Kind::expect, " 元"},
      {"type \"a \"b\" \"", Kind::type, "a \"b\" "},
      {"tap 限额说明 ", Kind::tap, "限额说明"},
      {"tap \"", Kind::tap, "\""},
      {"return", Kind::pressReturn, ""},
      {"pull ", Kind::pull, ""},
      {"messages", Kind::messages, ""},
  };
  for (const auto& c : cases) expectReadsAs(c);
  EXPECT_EQ(Script::parse("tap \"\"").error, "line 1: tap needs an argument");
  EXPECT_EQ(Script::parse("return 1").error, "line 1: return takes no argument: 1");
  EXPECT_EQ(Script::parse("pull down").error, "line 1: pull takes no argument: down");
  EXPECT_EQ(Script::parse("messages 3").error, "line 1: messages takes no argument: 3");
}

// The tour's pictures land in one folder: each script's shots are numbered on from the last script's,
// and no two pictures share a name, so none overwrites another and they sort in the order walked.
TEST(Script, TheToursScriptsReadAndTheirPicturesAreNumberedInOrderWithUniqueNames) {
  std::vector<std::filesystem::path> scripts;
  for (const auto& entry :
       std::filesystem::directory_iterator(base::Bundle::defaultResourceDirectory() / "tour"))
    if (entry.path().extension() == ".txt") scripts.push_back(entry.path());
  // A directory is listed in no set order, and the numbering runs on from file to file, so the
  // paths are sorted before they are walked.
  std::sort(scripts.begin(), scripts.end());
  ASSERT_FALSE(scripts.empty());
  int lastNumber = 0;
  std::set<std::string> names;
  for (const auto& path : scripts) {
    const auto loaded = Script::load(path.string());
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    for (const auto& command : loaded.script->commands) {
      if (command.kind != Kind::shot) continue;
      // A shot is named number, dash, name: 12-home would give the number 12 and the name home.
      const auto dash = command.text.find('-');
      ASSERT_NE(dash, std::string::npos) << path << ": " << command.text;
      const int number = std::stoi(command.text.substr(0, dash));
      EXPECT_EQ(number, lastNumber + 1) << path << ": " << command.text;
      // Taken from the shot itself, not counted up, so one gap is reported once and later shots
      // are measured from the new number.
      lastNumber = number;
      // The number is left out of the name, so 3-home and 9-home would clash.
      EXPECT_TRUE(names.insert(command.text.substr(dash + 1)).second) << path << ": " << command.text;
    }
  }
}

TEST(Script, AnUnreadableFileIsAnError) {
  const auto loaded = Script::load("/nonexistent/tour.txt");
  EXPECT_FALSE(loaded.ok());
  EXPECT_NE(loaded.error.find("/nonexistent/tour.txt"), std::string::npos);
}

TEST(Script, OnlyARegularFileOfBoundedSizeIsRead) {
  std::string folder = ::testing::TempDir() + "scriptXXXXXX";
  // mkdtemp writes the real name over the six X's in place, so it is given the string's own
  // buffer.
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string atTheBound = folder + "/large.txt";
  // The text after the # signs is 10 bytes, so this file is exactly kMaxFileSize long and the next
  // one a single byte more. Each stream is a temporary, closed at the end of its statement, before
  // load opens the file.
  std::ofstream(atTheBound) << std::string(Script::kMaxFileSize - 10, '#') << "\nshot end\n";
  const std::string tooLarge = folder + "/too-large.txt";
  std::ofstream(tooLarge) << std::string(Script::kMaxFileSize - 9, '#') << "\nshot end\n";

  const auto loaded = Script::load(atTheBound);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  EXPECT_EQ(loaded.script->commands.size(), 1u);
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {folder, "cannot read the script " + folder + ": a folder, not a regular file"},
      {tooLarge, "cannot read the script " + tooLarge + ": larger than 1048576 bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(Script::load(c.path).error, c.error);
  std::filesystem::remove_all(folder);
}

}  // namespace
