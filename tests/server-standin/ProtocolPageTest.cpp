/*
 * Checks that the protocol page in the docs and the sample answer files agree. The fixture reads
 * the page and turns its table into a map from request code to parameters and answer keys. One
 * test looks for the server's addresses in the text. The other walks the sample files, finds each
 * one's row by file name, and compares the two.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Bundle.h"
#include "platform/base/Json.h"
#include "server-standin/Server.h"

namespace {

// One row of the page's table of request codes.
struct Row {
  // A set, because parameters are only looked up by name and their order on the page does not
  // matter.
  std::set<std::string> parameters;
  std::vector<std::string> answerKeys;  // "key" or "list[].key"
};

std::string readFile(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty string and no error, so callers have to check for
  // that themselves.
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string trimmed(const std::string& s) {
  // Only spaces are trimmed, not tabs. A blank cell gives an empty string, which the callers treat
  // as nothing there.
  const auto begin = s.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

// The comma-separated names of a cell; "pwd (enciphered)" is "pwd".
std::vector<std::string> names(const std::string& cell) {
  std::vector<std::string> out;
  std::stringstream in(cell);
  std::string item;
  while (std::getline(in, item, ',')) {
    // Without a note, find gives npos and substr keeps the whole item. The cell is split at commas
    // first, so a note in brackets must not contain one.
    item = trimmed(item.substr(0, item.find(" (")));
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

std::map<std::string, Row> tableOf(const std::string& page) {
  std::map<std::string, Row> rows;
  std::stringstream in(page);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("| ")) continue;
    std::vector<std::string> cells;
    // Dropping the leading bar makes the request code cell 0. The closing bar adds no empty cell,
    // because getline finds nothing after it: "| 9000 | a | b | c |" gives four cells.
    std::stringstream cellsIn(line.substr(1));
    std::string cell;
    while (std::getline(cellsIn, cell, '|')) cells.push_back(trimmed(cell));
    // Only rows whose first cell is all digits count, which passes over the heading row, the
    // dashes below it and other tables.
    if (cells.size() < 4 || cells[0].empty() || cells[0].find_first_not_of("0123456789") != std::string::npos)
      continue;
    Row row;
    for (const auto& name : names(cells[2])) row.parameters.insert(name);
    row.answerKeys = names(cells[3]);
    // If a code has two rows, the later one replaces the earlier.
    rows[cells[0]] = row;
  }
  return rows;
}

// Every answer of a sample file: its one answer, or each case's and the default.
std::vector<Json> answersOf(const Json& fixture) {
  if (!fixture.contains("cases")) return {fixture};
  std::vector<Json> answers;
  // Each case must have an "answer": reading a missing key from a const Json is not allowed.
  for (const auto& c : fixture["cases"]) answers.push_back(c["answer"]);
  if (fixture.contains("default")) answers.push_back(fixture["default"]);
  return answers;
}

bool someAnswerHas(const std::vector<Json>& answers, const std::string& key) {
  // For "items[].id" the brackets are at position 5, so the list is "items" and the inner key
  // starts 3 characters later, at "id". Only one level of list is understood.
  const auto brackets = key.find("[].");
  for (const auto& answer : answers) {
    if (brackets == std::string::npos) {
      if (answer.contains(key)) return true;
      continue;
    }
    const auto list = answer.find(key.substr(0, brackets));
    // An answer without the list is passed over, since another case may have it. An empty list
    // proves nothing either.
    if (list == answer.end() || !list->is_array()) continue;
    for (const auto& item : *list)
      if (item.is_object() && item.contains(key.substr(brackets + 3))) return true;
  }
  return false;
}

class ProtocolPage : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = readFile(std::filesystem::path(QINGLAN_DOCS_DIR) / "protocol.md");
    ASSERT_FALSE(page_.empty());
    rows_ = tableOf(page_);
  }
  std::string page_;
  std::map<std::string, Row> rows_;
};

TEST_F(ProtocolPage, NamesTheAddressesTheStandinServes) {
  for (const char* path : {standin::Server::kApiPath, standin::Server::kResultPath,
                           standin::Server::kUploadPath, standin::Server::kPagePrefix}) {
    // Only the opening backtick is matched, so the page may write more after the path, such as a
    // query.
    EXPECT_NE(page_.find(std::string("`") + path), std::string::npos) << path;
  }
  EXPECT_TRUE(rows_.contains("9000"));
}

// Every sample file has its row; a row's parameters cover what the samples choose by, and every answer
// key it lists comes in some sample answer.
TEST_F(ProtocolPage, TableAgreesWithTheSampleAnswers) {
  const std::filesystem::path fixtures = base::Bundle::defaultResourceDirectory() / "standin";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fixtures)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    // The file name without its extension is the request code, so 9000.json belongs to row 9000.
    const std::string opt = entry.path().stem().string();
    SCOPED_TRACE(opt);
    ASSERT_TRUE(rows_.contains(opt)) << "no row for the request code";
    const Row& row = rows_.at(opt);
    // Exceptions are switched off, so a broken file comes back as a discarded value and fails the
    // next check under its own name.
    const Json fixture = Json::parse(readFile(entry.path()), nullptr, false);
    ASSERT_FALSE(fixture.is_discarded());
    if (fixture.contains("cases")) {
      for (const auto& c : fixture["cases"]) {
        // A case without conditions gets an empty object, which leaves no parameter to check.
        const Json when = c.value("when", Json::object());
        for (const auto& [key, value] : when.items())
          EXPECT_TRUE(row.parameters.contains(key)) << "parameter " << key << " is not on the page";
      }
    }
    const auto answers = answersOf(fixture);
    for (const auto& key : row.answerKeys) EXPECT_TRUE(someAnswerHas(answers, key)) << "answer key " << key;
  }
  // An empty folder would pass the loop without checking anything; this minimum rules that out.
  EXPECT_GE(files, 10);
}

}  // namespace
