/*
 * Checks how a store answers an operation code from JSON files in a folder: a plain file is the
 * answer, a file with cases chooses by the request's parameters, and an answer set at run time
 * goes before the file. A lookup tells apart a code that is not found, one with an answer, and one
 * that is found but has none, with an error text when the fixture is broken. Each test writes into
 * a folder of its own, also after the store was built.
 */
#include "server-standin/FixtureStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "support/HostileInput.h"

namespace standin {
namespace {

class FixtureStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test programs that run at the same time out of each
    // other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("standin-fixtures-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the next lookup reads it.
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }

  std::filesystem::path folder_;
};

TEST_F(FixtureStoreTest, PlainFileIsTheAnswer) {
  write("6002.json", R"({"error": 0, "list": [1, 2]})");
  FixtureStore store(folder_.string());
  const auto lookup = store.answerFor("6002", {});
  EXPECT_TRUE(lookup.found);
  EXPECT_EQ(lookup.answer, Json::parse(R"({"error": 0, "list": [1, 2]})"));
}

TEST_F(FixtureStoreTest, CasesChooseByDecodedParametersThenDefault) {
  // The first case that fits wins: currPage 1 with type "a" fits both of the first two and gets
  // "first a". With type "b" only the second fits, as parameters its "when" does not name are
  // ignored.
  write("4001.json", R"({
    "cases": [
      {"when": {"currPage": "1", "type": "a"}, "answer": {"page": "first a"}},
      {"when": {"currPage": 1}, "answer": {"page": "first"}},
      {"when": {"currPage": "2"}, "answer": {"page": "second"}}
    ],
    "default": {"page": "other"}})");
  FixtureStore store(folder_.string());
  struct Case {
    std::map<std::string, std::string> params;
    const char* want;
  } cases[] = {
      {{{"currPage", "1"}, {"type", "a"}}, "first a"},
      {{{"currPage", "1"}, {"type", "b"}}, "first"},  // a number in "when" matches its text
      {{{"currPage", "2"}}, "second"},
      {{{"currPage", "3"}}, "other"},
      {{}, "other"},
  };
  for (const auto& c : cases) {
    const auto lookup = store.answerFor("4001", c.params);
    ASSERT_TRUE(lookup.answer.has_value()) << c.want;
    EXPECT_EQ((*lookup.answer)["page"], c.want);
  }
}

TEST_F(FixtureStoreTest, CasesWithoutMatchOrDefaultGiveNoAnswer) {
  write("1001.json", R"({"cases": [{"when": {"name": "a"}, "answer": {"error": 0}}]})");
  FixtureStore store(folder_.string());
  // The file exists, so found stays true; only the missing answer says that no case fitted.
  const auto lookup = store.answerFor("1001", {{"name", "b"}});
  EXPECT_TRUE(lookup.found);
  EXPECT_FALSE(lookup.answer.has_value());
  EXPECT_EQ(lookup.error, "");
}

TEST_F(FixtureStoreTest, BrokenFixturesAreReportedNotAnswered) {
  write("1.json", "{not json");
  write("2.json", "[1, 2]");
  write("3.json", R"({"cases": [], "default": "text"})");
  // The 10,000 nested arrays are well-formed JSON, so it is the depth limit that refuses them.
  write("4.json", R"({"error":0,"list":)" + std::string(10'000, '[') + std::string(10'000, ']') + "}");
  FixtureStore store(folder_.string());
  EXPECT_NE(store.answerFor("4", {}).error.find("nested deeper than 64 levels"), std::string::npos);
  for (const char* opt : {"1", "2", "3", "4"}) {
    const auto lookup = store.answerFor(opt, {});
    EXPECT_TRUE(lookup.found) << opt;
    EXPECT_FALSE(lookup.answer.has_value()) << opt;
    EXPECT_NE(lookup.error, "") << opt;
  }
}

TEST_F(FixtureStoreTest, FixturesWithValuesThatCannotBeHeldAreReportedNotAnswered) {
  FixtureStore store(folder_.string());
  for (const auto& value : support::hostileJsonValues()) {
    // The same file is rewritten for each value under one store, which works because an edit
    // applies at the next lookup.
    write("1009.json", support::withHostileValue(R"({"error":0,"msg":"ok"})", value.text));
    const auto lookup = store.answerFor("1009", {});
    EXPECT_TRUE(lookup.found) << value.name;
    EXPECT_FALSE(lookup.answer.has_value()) << value.name;
    EXPECT_NE(lookup.error.find("1009.json is "), std::string::npos) << value.name << ": " << lookup.error;
  }
}

TEST_F(FixtureStoreTest, CodesThatAreNoPlainNameNeverReachTheFileSystem) {
  std::filesystem::create_directories(folder_ / "sub");
  write("sub/7.json", R"({"error": 0})");
  FixtureStore store((folder_ / "sub").string());
  EXPECT_TRUE(store.answerFor("7", {}).found);
  // Joined to the folder as a path, the first code would lead back to the existing 7.json, so not
  // finding it shows that the code itself was refused.
  for (const char* opt : {"../sub/7", "", ".", "7.json/..", "/etc/passwd"}) {
    EXPECT_FALSE(store.answerFor(opt, {}).found) << opt;
  }
}

TEST_F(FixtureStoreTest, RuntimeFixtureOverridesTheFileUntilRemoved) {
  write("1009.json", R"({"from": "file"})");
  FixtureStore store(folder_.string());
  // The nested braces make the JSON object {"from": "test"}. The file stays untouched underneath,
  // so remove() brings its answer back.
  store.set("1009", {{"from", "test"}});
  EXPECT_EQ((*store.answerFor("1009", {}).answer)["from"], "test");
  store.remove("1009");
  EXPECT_EQ((*store.answerFor("1009", {}).answer)["from"], "file");
}

TEST_F(FixtureStoreTest, FileEditsApplyAtTheNextRequest) {
  write("85.json", R"({"v": 1})");
  FixtureStore store(folder_.string());
  EXPECT_EQ((*store.answerFor("85", {}).answer)["v"], 1);
  write("85.json", R"({"v": 2})");
  EXPECT_EQ((*store.answerFor("85", {}).answer)["v"], 2);
}

}  // namespace
}  // namespace standin
