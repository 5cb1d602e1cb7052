/*
 * Runs a key-value settings store against real SQLite files in throwaway folders and checks what
 * it answers, what it leaves on disk and how many warnings it logs. The usual path is to write
 * through one store, open another on the same folder as the next start would, and read the values
 * back through that one. The damage tests spoil the file first, then expect the old one renamed
 * with a ".corrupt-" suffix and an empty store in its place. Later tests put a second store, a
 * second process or plain SQL beside an open store, which must then answer with what they
 * committed. Warnings are counted exactly, so setup that may log is followed by a clear of the
 * capture before the open under test.
 */
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <thread>
#include <variant>

#include "platform/store/StoreTestSupport.h"
#include "support/RootOnlySkips.h"

namespace {

using store::SettingsStore;
using storetest::entriesStartingWith;
using storetest::LogCapture;
using storetest::modeOf;
using storetest::readBytes;
using storetest::TempDir;
using storetest::writeBytes;

constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto kInt64Min = std::numeric_limits<std::int64_t>::min();

// Gives a test its own folder and log capture. Stores held as locals in a test body are released
// before these members, so the folder outlives them.
class SettingsStoreTest : public ::testing::Test {
 protected:
  // Goes through SettingsStore::open again on the same folder, so a second call stands for the
  // next start even while the first store is still held.
  std::shared_ptr<SettingsStore> open() { return SettingsStore::open(dir_.path()); }
  std::filesystem::path file() const { return dir_.path() / SettingsStore::kFileName; }

  TempDir dir_;
  LogCapture log_;
};

using Value = std::variant<std::string, bool, double, std::int64_t>;

// The ASSERT here returns from this helper only. The calling test is marked failed but goes on
// with its next line.
void put(SettingsStore& s, const std::string& key, const Value& v) {
  bool ok = std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        // Just the branch matching T is compiled, so the lambda returns bool. A type added to
        // Value without a branch here would make it return void and std::visit would not compile.
        if constexpr (std::is_same_v<T, std::string>) return s.setString(key, x);
        if constexpr (std::is_same_v<T, bool>) return s.setBool(key, x);
        if constexpr (std::is_same_v<T, double>) return s.setDouble(key, x);
        if constexpr (std::is_same_v<T, std::int64_t>) return s.setInteger(key, x);
      },
      v);
  ASSERT_TRUE(ok) << key;
}

// Reads `key` back as the type it was stored with.
void expectStored(const SettingsStore& s, const std::string& key, const Value& want) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        // Unlike in put, a type without a branch here would still compile and check nothing, so a
        // new alternative of Value needs its own block.
        if constexpr (std::is_same_v<T, std::string>) {
          EXPECT_EQ(s.string(key), x) << key;
        }
        if constexpr (std::is_same_v<T, bool>) {
          EXPECT_EQ(s.boolValue(key), x) << key;
        }
        if constexpr (std::is_same_v<T, double>) {
          // Bit for bit, so -0.0 and the last digit of 0.1 survive.
          double got = s.doubleValue(key);
          // 0.0 == -0.0 holds, so the comparison of values alone would pass a lost sign; signbit
          // tells the two apart.
          EXPECT_EQ(std::signbit(got), std::signbit(x)) << key;
          EXPECT_EQ(got, x) << key;
        }
        if constexpr (std::is_same_v<T, std::int64_t>) {
          EXPECT_EQ(s.integer(key), x) << key;
        }
      },
      want);
}

// One table serves both the writing and the reading loops, so a value added here is checked before
// and after reopening. Keys must stay distinct, because the number of stored keys is compared with
// the size of the table. Texts are spelled as std::string, and the one with a NUL gives its length
// of 3, since the plain constructor would stop after "a".
const std::vector<std::pair<std::string, Value>>& typedValues() {
  static const std::vector<std::pair<std::string, Value>> values = {
      {"text", std::string("13800000000")},
      {"emptyText", std::string()},
      {"chineseText", std::string("暂无记录")},
      {"textWithNul", std::string("a\0b", 3)},
      {"longText", std::string(100000, 'x')},
      {"yes", true},
      {"no", false},
      {"deadline", 1700000000.25},
      {"tenth", 0.1},
      {"tiny", -2.5e-300},
      {"negativeZero", -0.0},
      {"huge", 1.7976931348623157e308},
      {"max", kInt64Max},
      {"min", kInt64Min},
      {"zero", std::int64_t{0}},
  };
  return values;
}

TEST_F(SettingsStoreTest, ValuesOfEveryTypeReadBackExactlyNowAndAfterReopen) {
  auto store = open();
  for (auto& [key, v] : typedValues()) put(*store, key, v);
  for (auto& [key, v] : typedValues()) expectStored(*store, key, v);

  // The first store is still open here, so what this one reads has to come from the file and not
  // from values the first holds in memory.
  auto reopened = open();
  for (auto& [key, v] : typedValues()) expectStored(*reopened, key, v);
  // Catches keys the store might add for itself, which the value checks above would not notice.
  EXPECT_EQ(reopened->keys().size(), typedValues().size());
  EXPECT_TRUE(log_.warnings().empty());
}

TEST_F(SettingsStoreTest, ValueWrittenJustBeforeAnAbruptExitIsThereAtNextStart) {
  // Forked before this test opens a store in the parent, so no SQLite connection crosses the fork.
  // The parent opens its own only after the child has ended.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No destructors, no close: only what was committed when the setter returned survives.
    auto store = SettingsStore::open(dir_.path());
    // A failed expectation in the child would not reach the parent's test result, so success
    // travels back as the exit code: 0 only if both setters returned true.
    bool ok = store->setDouble("loginTime", 1700003600.0) && store->setString("UserID", "1021");
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WIFEXITED comes first because a child killed by a signal has no meaningful exit status.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  auto store = open();
  EXPECT_EQ(store->doubleValue("loginTime"), 1700003600.0);
  EXPECT_EQ(store->string("UserID"), "1021");
  EXPECT_TRUE(log_.warnings().empty());
}

// Labels a table row in failure output and nothing else. std::to_string prints a double with six
// decimals, so 0.1 shows as 0.100000 and -2.5e-300 as -0.000000.
std::string describe(const Value& v) {
  return std::visit(
      [](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string>) return "text \"" + x + "\"";
        // The conditional alone would give const char*, while the other alternatives give
        // std::string. std::visit needs one return type for them all, hence the wrapping.
        if constexpr (std::is_same_v<T, bool>) return std::string(x ? "bool true" : "bool false");
        if constexpr (std::is_same_v<T, double>) return "double " + std::to_string(x);
        if constexpr (std::is_same_v<T, std::int64_t>) return "integer " + std::to_string(x);
      },
      v);
}

// One stored value and the answer expected from each of the four readers.
struct ConversionCase {
  Value stored;
  const char* wantText;
  bool wantBool;
  double wantDouble;
  std::int64_t wantInteger;
};

TEST_F(SettingsStoreTest, ValueReadAsAnotherTypeConvertsAsThePlatformDefaultsDo) {
  // Text is read by its leading number after white space: "  3.75kg" gives 3.75 and 3. The integer
  // reader stops at the exponent, so "1e3" is 1000.0 as a double but 1 as an integer. Text is true
  // when its whole part is not zero or when it is yes or true in either case, so "12abc" is true
  // while ".5", "-0.5" and "Yellow" are false. Hexadecimal and "inf" count as no number.
  const ConversionCase cases[] = {
      {std::int64_t{42}, "42", true, 42.0, 42},
      {std::int64_t{0}, "0", false, 0.0, 0},
      {std::int64_t{-7}, "-7", true, -7.0, -7},
      {kInt64Max, "9223372036854775807", true, 9223372036854775807.0, kInt64Max},
      {true, "1", true, 1.0, 1},
      {false, "0", false, 0.0, 0},
      {2.5, "2.5", true, 2.5, 2},
      {0.1, "0.1", true, 0.1, 0},
      {-3.99, "-3.99", true, -3.99, -3},
      {0.0, "0", false, 0.0, 0},
      {1e20, "1e+20", true, 1e20, kInt64Max},
      {-1e20, "-1e+20", true, -1e20, kInt64Min},
      {std::string("1"), "1", true, 1.0, 1},
      {std::string("0"), "0", false, 0.0, 0},
      {std::string("YES"), "YES", true, 0.0, 0},
      {std::string("yes"), "yes", true, 0.0, 0},
      {std::string("true"), "true", true, 0.0, 0},
      {std::string("TRUE"), "TRUE", true, 0.0, 0},
      {std::string("NO"), "NO", false, 0.0, 0},
      {std::string("false"), "false", false, 0.0, 0},
      {std::string("Yellow"), "Yellow", false, 0.0, 0},
      {std::string("12abc"), "12abc", true, 12.0, 12},
      {std::string("  3.75kg"), "  3.75kg", true, 3.75, 3},
      {std::string("\n\t 7"), "\n\t 7", true, 7.0, 7},
      {std::string("+4"), "+4", true, 4.0, 4},
      {std::string("-0.5"), "-0.5", false, -0.5, 0},
      {std::string(".5"), ".5", false, 0.5, 0},
      {std::string("1e3"), "1e3", true, 1000.0, 1},
      {std::string("2e"), "2e", true, 2.0, 2},
      {std::string("1e999"), "1e999", true, HUGE_VAL, 1},
      {std::string("abc"), "abc", false, 0.0, 0},
      {std::string(""), "", false, 0.0, 0},
      {std::string("0x1A"), "0x1A", false, 0.0, 0},
      {std::string("inf"), "inf", false, 0.0, 0},
      {std::string("99999999999999999999"), "99999999999999999999", true, 1e20, kInt64Max},
      {std::string("-99999999999999999999"), "-99999999999999999999", true, -1e20, kInt64Min},
  };
  auto store = open();
  int n = 0;
  for (const auto& c : cases) {
    // A fresh key for each row, so a row cannot pass on what an earlier one left behind.
    std::string key = "k" + std::to_string(n++);
    put(*store, key, c.stored);
    SCOPED_TRACE(describe(c.stored));
    EXPECT_EQ(store->string(key), std::string(c.wantText));
    EXPECT_EQ(store->boolValue(key), c.wantBool);
    // Compared exactly, without a tolerance. Text of twenty nines equals 1e20 here because doubles
    // of that size lie thousands apart and both round to the same one.
    EXPECT_EQ(store->doubleValue(key), c.wantDouble);
    EXPECT_EQ(store->integer(key), c.wantInteger);
  }
}

TEST_F(SettingsStoreTest, AbsentKeyGivesNilFalseAndZero) {
  auto store = open();
  ASSERT_TRUE(store->setString("present", "1"));
  // The last two keys are near misses: the empty key, which is a legal key that was not stored,
  // and "present" with a trailing space, which must not match the stored one.
  for (const char* key : {"UserID", "FirstLancher", "loginTime", "", "present "}) {
    EXPECT_FALSE(store->has(key)) << key;
    // Only nullopt tells an absent key from a stored empty text; the other three readers answer
    // false or zero for both.
    EXPECT_EQ(store->string(key), std::nullopt) << key;
    EXPECT_FALSE(store->boolValue(key)) << key;
    EXPECT_EQ(store->doubleValue(key), 0.0) << key;
    EXPECT_EQ(store->integer(key), 0) << key;
  }
}

TEST_F(SettingsStoreTest, RemovedValueStaysGoneAfterReopenAndOthersRemain) {
  auto store = open();
  ASSERT_TRUE(store->setString("UserID", "1021"));
  ASSERT_TRUE(store->setBool("bankAccount", true));
  ASSERT_TRUE(store->remove("UserID"));
  EXPECT_FALSE(store->has("UserID"));
  EXPECT_TRUE(store->remove("UserID")) << "removing an absent key is not an error";

  auto reopened = open();
  EXPECT_EQ(reopened->string("UserID"), std::nullopt);
  EXPECT_TRUE(reopened->boolValue("bankAccount"));
  EXPECT_EQ(reopened->keys(), std::vector<std::string>{"bankAccount"});
}

// A key has one value whatever its type: the integer takes the place of the text and the bool that
// of the integer, so a single key is listed at the end.
TEST_F(SettingsStoreTest, WritingAnotherTypeReplacesTheValue) {
  auto store = open();
  ASSERT_TRUE(store->setString("Accound", "1,000.00"));
  ASSERT_TRUE(store->setInteger("Accound", 5));
  EXPECT_EQ(store->string("Accound"), "5");
  ASSERT_TRUE(store->setBool("Accound", false));
  EXPECT_EQ(store->string("Accound"), "0");
  EXPECT_EQ(store->keys(), std::vector<std::string>{"Accound"});
}

TEST_F(SettingsStoreTest, KeysAndValuesWithQuotesAndSqlAreStoredVerbatim) {
  const std::vector<std::string> keys = {
      "it's",
      "say \"hi\"",
      "'); DROP TABLE settings; --",
      "\"; DELETE FROM settings; --",
      "%_*?",
      "?1",
      "back\\slash",
      "line\nbreak",
      "中文键",
      "",
      " padded ",
  };
  auto store = open();
  // The value contains its key, so an answer taken from the wrong row would show. The tail would
  // change the statement if values were pasted into the SQL instead of bound.
  for (const auto& key : keys) ASSERT_TRUE(store->setString(key, key + "' OR '1'='1")) << key;

  auto reopened = open();
  std::vector<std::string> want = keys;
  // keys() is compared without being sorted here, so the store itself must list them in the byte
  // order std::sort uses for strings: the empty key first, the Chinese one last.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(reopened->keys(), want);
  for (const auto& key : keys) EXPECT_EQ(reopened->string(key), key + "' OR '1'='1") << key;
  ASSERT_TRUE(reopened->remove("%_*?"));
  EXPECT_EQ(reopened->keys().size(), keys.size() - 1) << "a pattern key removes only itself";
}

// Four threads write 25 keys each, none shared, so exactly 100 must remain. Thread 3 at step 24
// stores 3 * 100 + 24 = 324 under "t3-24".
TEST_F(SettingsStoreTest, ManyThreadsWritingAtOnceLoseNothing) {
  auto store = open();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&store, t] {
      for (int i = 0; i < 25; ++i) {
        std::string key = "t" + std::to_string(t) + "-" + std::to_string(i);
        store->setInteger(key, t * 100 + i);
        // The answer is ignored; the call is there so that reads run in the midst of the other
        // threads' writes.
        store->integer(key);
      }
    });
  }
  // Joined before the first ASSERT, because an early return past threads still running would
  // destroy them unjoined and end the process.
  for (auto& th : threads) th.join();
  ASSERT_EQ(store->keys().size(), 100u);
  EXPECT_EQ(store->integer("t3-24"), 324);
  EXPECT_TRUE(log_.warnings().empty());
}

// Two levels are missing, so the parent has to be made as well; the mode is checked on the
// innermost folder and on the file.
TEST_F(SettingsStoreTest, MissingFolderIsMadeOwnerOnlyAndTheFileToo) {
  auto nested = dir_.path() / "Library" / "Preferences";
  auto store = SettingsStore::open(nested);
  ASSERT_TRUE(store->setBool("FirstLancher", true));
  EXPECT_EQ(modeOf(nested), 0700u);
  EXPECT_EQ(modeOf(nested / SettingsStore::kFileName), 0600u);
  EXPECT_EQ(store->path(), nested / SettingsStore::kFileName);
}

// Works through a plain SQLite connection of its own, past the store, and may hold several
// statements. The store is not told, which lets tests use it both to spoil a file and to act as
// another program.
void runSql(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A real store with `rows` text values of `size` bytes, written in one transaction to keep tests quick.
void writeManyValues(const std::filesystem::path& dir, int rows, int size) {
  // Lets the store make its own table first, so the rows below go into the real schema. The
  // temporary store is let go at the end of this statement, before the second connection writes.
  ASSERT_TRUE(SettingsStore::open(dir)->setString("first", "1"));
  // hex(zeroblob(n)) is 2n characters of "0", cut to n by substr. With 300 rows of 200 bytes the
  // file holds key1 to key300 beside "first", about 60 KB of values over many pages.
  std::string sql =
      "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(rows) +
      ") INSERT INTO settings (key, type, value) SELECT 'key' || i, 'text', substr(hex(zeroblob(" +
      std::to_string(size) + ")), 1, " + std::to_string(size) + ") FROM n; COMMIT;";
  runSql(dir / SettingsStore::kFileName, sql.c_str());
}

// Gives the number of the page at which the index starts, counted from 1 as SQLite does, or 0 when
// there is no index of that name.
int pageOf(const std::filesystem::path& file, const char* index) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?1", -1, &s, nullptr);
  sqlite3_bind_text(s, 1, index, -1, SQLITE_STATIC);
  int page = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return page;
}

// A way to spoil a store before it is opened. The same contents function reads the file before the
// open and the renamed one after it, so the two can be compared even when the thing is a folder.
struct DamageCase {
  const char* name;
  std::function<void(const std::filesystem::path& dir, const std::filesystem::path& file)> damage;
  // What must survive at the moved-aside path.
  std::function<std::string(const std::filesystem::path& moved)> contents;
};

TEST_F(SettingsStoreTest, UnusableFileIsMovedAsideWithOneWarningAndAFreshStoreStarts) {
  auto plainBytes = [](const std::filesystem::path& p) { return readBytes(p); };
  const DamageCase cases[] = {
      {"empty", [](auto&, auto& f) { writeBytes(f, ""); }, plainBytes},
      {"garbage",
       [](auto&, auto& f) { writeBytes(f, "this is not a database\n" + std::string(5000, '\x9c')); },
       plainBytes},
      {"database header then garbage",
       [](auto&, auto& f) {
         // The length 16 keeps the NUL that ends SQLite's signature. With 4080 bytes more the file
         // is 4096 long, a full page whose signature is right and whose remaining header is not.
         writeBytes(f, std::string("SQLite format 3\0", 16) + std::string(4080, '\xab'));
       },
       plainBytes},
      {"a damaged page",
       [](auto& d, auto& f) {
         writeManyValues(d, 300, 200);
         std::string bytes = readBytes(f);
         ASSERT_GT(bytes.size(), 3u * 4096u);
         // Overwrites the second page, bytes 4096 to 8191, and spares the first with the header
         // and schema. The file still looks like a database until pages past the first are read.
         std::fill(bytes.begin() + 4096, bytes.begin() + 2 * 4096, '\xff');
         writeBytes(f, bytes);
       },
       plainBytes},
      {"truncated",
       [](auto& d, auto& f) {
         writeManyValues(d, 300, 200);
         std::string bytes = readBytes(f);
         // The extra 100 bytes put the cut inside a page: a file of 20 pages, 81920 bytes, is cut
         // to 41060, 100 bytes into its eleventh page. The first page stays whole.
         writeBytes(f, bytes.substr(0, bytes.size() / 2 + 100));
       },
       plainBytes},
      {"an index out of step with its table",
       [](auto& d, auto& f) {
         // Few and short rows, so that the index fits on its first page and the search below finds
         // the key there.
         writeManyValues(d, 20, 8);
         int page = pageOf(f, "sqlite_autoindex_settings_1");
         // Page 0 means the index was not found, and page 1 belongs to the schema.
         ASSERT_GT(page, 1);
         std::string bytes = readBytes(f);
         // Renames one key in the index only; every page stays well-formed.
         size_t at = bytes.find("key15", static_cast<size_t>(page - 1) * 4096);
         // Also fails when the key was not found at all, since npos is larger than any offset in
         // the file.
         ASSERT_LT(at, static_cast<size_t>(page) * 4096);
         // Turns "key15" into "kez15" in the index while the table row keeps its name. Only a
         // check of the index against its table can notice.
         bytes[at + 2] = 'z';
         writeBytes(f, bytes);
       },
       plainBytes},
      {"a table of another shape",
       [](auto&, auto& f) {
         // A sound database, but its columns are not the key, type and value a store writes, so
         // being readable is not enough for the file to be kept.
         runSql(f, "CREATE TABLE settings (name TEXT, data BLOB); INSERT INTO settings VALUES ('a', x'00')");
       },
       plainBytes},
      {"a folder in its place",
       [](auto&, auto& f) {
         std::filesystem::create_directory(f);
         writeBytes(f / "inside", "kept");
       },
       [](const std::filesystem::path& moved) { return readBytes(moved / "inside"); }},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto f = dir.path() / SettingsStore::kFileName;
    c.damage(dir.path(), f);
    // Read before the open, which renames the file.
    const std::string before = c.contents(f);
    log_.clear();

    auto store = SettingsStore::open(dir.path());

    auto moved = entriesStartingWith(dir.path(), std::string(SettingsStore::kFileName) + ".corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(c.contents(moved[0]), before) << "the old file is kept byte for byte";
    auto warnings = log_.warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(moved[0].string()), std::string::npos) << warnings[0];

    EXPECT_TRUE(store->keys().empty());
    EXPECT_EQ(store->path(), f);
    ASSERT_TRUE(store->setString("UserID", "1021"));
    // The first store is still open, and the count below is still the one warning of the move.
    auto reopened = SettingsStore::open(dir.path());
    EXPECT_EQ(reopened->string("UserID"), "1021");
    EXPECT_EQ(log_.warnings().size(), 1u) << "the fresh store opens without complaint";
  }
}

TEST_F(SettingsStoreTest, FileTheUserCannotReadIsMovedAside) {
  // Root reads files whatever their mode, so the case cannot be set up there.
  if (::geteuid() == 0) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::unreadableFile);
  {
    auto store = open();
    ASSERT_TRUE(store->setString("UserID", "1021"));
  }
  const std::string before = readBytes(file());
  // Done after the block above has let its store go and after the bytes were read, since neither
  // could reopen the file from here on.
  std::filesystem::permissions(file(), std::filesystem::perms::none);

  auto store = open();

  auto moved = entriesStartingWith(dir_.path(), std::string(SettingsStore::kFileName) + ".corrupt-");
  ASSERT_EQ(moved.size(), 1u);
  // The moved file still has the mode it had, so reading it back needs the permission restored.
  std::filesystem::permissions(moved[0], std::filesystem::perms::owner_read);
  EXPECT_EQ(readBytes(moved[0]), before);
  ASSERT_EQ(log_.warnings().size(), 1u);
  EXPECT_NE(log_.warnings()[0].find(moved[0].string()), std::string::npos);
  EXPECT_TRUE(store->setBool("FirstLancher", true));
  EXPECT_TRUE(open()->boolValue("FirstLancher"));
}

// Opening a pipe to read waits for a writer that never comes here, so a store that opened before
// looking would hang this test. The link leads to a store with a UserID, which would be readable
// if the link were followed.
TEST_F(SettingsStoreTest, AnythingButARegularFileIsMovedAsideWithoutBlockingOrFollowing) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& dir, const std::filesystem::path& file)> put;
  } cases[] = {
      {"named pipe", [](auto&, auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"link to a good store",
       [](auto& dir, auto& f) {
         ASSERT_TRUE(SettingsStore::open(dir / "elsewhere")->setString("UserID", "1021"));
         std::filesystem::create_symlink(dir / "elsewhere" / SettingsStore::kFileName, f);
       }},
      {"dangling link", [](auto& dir, auto& f) { std::filesystem::create_symlink(dir / "nothing", f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto f = dir.path() / SettingsStore::kFileName;
    c.put(dir.path(), f);
    log_.clear();

    auto store = SettingsStore::open(dir.path());

    auto moved = entriesStartingWith(dir.path(), std::string(SettingsStore::kFileName) + ".corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    // symlink_status looks at the entry itself, so a link to a regular file still counts as a
    // link: the link was renamed, not its target.
    EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(moved[0])));
    ASSERT_EQ(log_.warnings().size(), 1u);
    EXPECT_NE(log_.warnings()[0].find(moved[0].string()), std::string::npos) << log_.warnings()[0];
    EXPECT_FALSE(store->string("UserID")) << "nothing is read through a link";
    ASSERT_TRUE(store->setString("UserID", "7"));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(f)));
    EXPECT_EQ(SettingsStore::open(dir.path())->string("UserID"), "7");
  }
}

// Too wide a mode is mended in place: 0600 with read for group and others is 0644, then 0600 again
// after the open. The file is not moved aside and keeps its values.
TEST_F(SettingsStoreTest, AStoreOpenToOthersIsMadeOwnerOnlyWithAWarning) {
  ASSERT_TRUE(open()->setString("UserID", "1021"));
  EXPECT_EQ(modeOf(file()), 0600u);
  EXPECT_TRUE(log_.warnings().empty());
  std::filesystem::permissions(file(),
                               std::filesystem::perms::others_read | std::filesystem::perms::group_read,
                               std::filesystem::perm_options::add);

  auto store = open();

  EXPECT_EQ(modeOf(file()), 0600u);
  ASSERT_EQ(log_.warnings().size(), 1u);
  EXPECT_NE(log_.warnings()[0].find("owner-only"), std::string::npos) << log_.warnings()[0];
  EXPECT_EQ(store->string("UserID"), "1021");
  // Opened only for what it may log; the count stays at one because the mode is already right.
  open();
  EXPECT_EQ(log_.warnings().size(), 1u) << "once repaired, nothing more to say";
}

TEST_F(SettingsStoreTest, JournalBesideAFileSQLiteCannotOpenMovesWithIt) {
  // SQLite plays back or discards the journal of a file it can open; of one it cannot, it never sees
  // the journal, which must then go with the file rather than be discarded by the fresh store.
  std::filesystem::create_directory(file());
  // Not a real journal, just bytes that can be recognised after the move.
  const std::string journal(4096, '\x01');
  writeBytes(dir_.path() / "settings.sqlite-journal", journal);

  auto store = open();

  auto moved = entriesStartingWith(dir_.path(), std::string(SettingsStore::kFileName) + ".corrupt-");
  ASSERT_EQ(moved.size(), 2u);
  // A name sorts before the same name with a tail, so the store comes first and its journal
  // second.
  std::sort(moved.begin(), moved.end());
  EXPECT_EQ(moved[1].string(), moved[0].string() + "-journal");
  EXPECT_EQ(readBytes(moved[1]), journal);
  ASSERT_TRUE(store->setInteger("n", 1));
  EXPECT_EQ(open()->integer("n"), 1);
}

// SQLite opens a journal it finds without care: a pipe there held the start for good.
TEST_F(SettingsStoreTest, ACompanionThatIsNoRegularFileIsMovedAsideWithoutBlockingBeforeTheStoreOpens) {
  struct Case {
    const char* suffix;
    bool pipe;  // else a link to a file of the user's elsewhere
  } cases[] = {{"-journal", true}, {"-journal", false}, {"-wal", true}, {"-shm", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.suffix) + (c.pipe ? " pipe" : " link"));
    TempDir dir;
    ASSERT_TRUE(SettingsStore::open(dir.path())->setString("UserID", "1021"));
    // SQLite derives these names by adding the suffix to the database's own, so the entry lies
    // just where it would look.
    const auto companion = dir.path() / (std::string(SettingsStore::kFileName) + c.suffix);
    const auto elsewhere = dir.path() / "elsewhere.txt";
    writeBytes(elsewhere, "the user's own");
    if (c.pipe) {
      ASSERT_EQ(::mkfifo(companion.c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink(elsewhere, companion);
    }
    log_.clear();

    auto store = SettingsStore::open(dir.path());

    EXPECT_EQ(store->string("UserID"), "1021");
    ASSERT_TRUE(store->setString("UserID", "7"));
    EXPECT_EQ(SettingsStore::open(dir.path())->string("UserID"), "7");
    // The suffix follows the companion's full name here, unlike a journal that moves along with
    // its store. The store itself stays in place, which is why its UserID is still read above.
    const auto moved = entriesStartingWith(dir.path(), companion.filename().string() + ".corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(c.pipe, std::filesystem::is_fifo(std::filesystem::symlink_status(moved[0])));
    EXPECT_EQ(readBytes(elsewhere), "the user's own");
    ASSERT_EQ(log_.warnings().size(), 1u);
    EXPECT_NE(log_.warnings()[0].find(moved[0].string()), std::string::npos) << log_.warnings()[0];
  }
}

TEST_F(SettingsStoreTest, AStoreOrCompanionOfAnotherUserIsNeitherReadNorWrittenNorNarrowed) {
  for (const char* suffix : {"", "-journal"}) {
    SCOPED_TRACE(std::string("settings.sqlite") + suffix);
    TempDir dir;
    ASSERT_TRUE(SettingsStore::open(dir.path())->setString("UserID", "their account"));
    const auto planted = dir.path() / (std::string(SettingsStore::kFileName) + suffix);
    // With the empty suffix the planted entry is the store itself, which must keep its bytes;
    // otherwise an empty journal is made beside it.
    if (*suffix != '\0') writeBytes(planted, "");
    // Readable and writable by everyone, so permissions would let the store use it; ownership is
    // the one reason left to refuse.
    std::filesystem::permissions(planted, static_cast<std::filesystem::perms>(0666));
    if (!storetest::giveToAnotherUser(planted)) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::anotherUsersEntry);
    const auto file = dir.path() / SettingsStore::kFileName;
    // The store file is watched in both rounds, so that a foreign journal also keeps the store
    // beside it from being changed.
    const auto before = storetest::stateOf(file);
    const auto plantedBefore = storetest::stateOf(planted);
    log_.clear();

    auto store = SettingsStore::open(dir.path());
    EXPECT_FALSE(store->string("UserID")) << "nothing of theirs is read";
    EXPECT_TRUE(store->setString("UserID", "1021"));
    // An empty path is how a store says that it has no file behind it.
    EXPECT_TRUE(store->path().empty()) << "the user's values stay in memory";

    EXPECT_TRUE(storetest::stateOf(file) == before);
    EXPECT_TRUE(storetest::stateOf(planted) == plantedBefore);
    EXPECT_EQ(modeOf(planted), 0666u);
    ASSERT_EQ(log_.warnings().size(), 1u);
    EXPECT_NE(log_.warnings()[0].find(planted.string() + " belongs to another user"), std::string::npos)
        << log_.warnings()[0];
  }
}

TEST_F(SettingsStoreTest, FolderThatCannotBeMadeGivesAWorkingStoreInMemoryAndAWarning) {
  // A file in the middle of the path stops the folder from being made for root too, which taking
  // away permissions would not.
  writeBytes(dir_.path() / "blocker", "a file where the folder should be");
  auto store = SettingsStore::open(dir_.path() / "blocker" / "data");
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->setString("Account", "13800000000"));
  EXPECT_EQ(store->string("Account"), "13800000000");
  EXPECT_EQ(log_.warnings().size(), 1u);
  EXPECT_TRUE(store->path().empty());
}

TEST_F(SettingsStoreTest, StandardIsTheInstalledStore) {
  auto first = open();
  SettingsStore::installStandard(first);
  // Compares addresses: standard() must be the installed object, not another store on the same
  // folder.
  EXPECT_EQ(&SettingsStore::standard(), first.get());
  SettingsStore::standard().setBool("FirstLancher", true);
  EXPECT_TRUE(first->boolValue("FirstLancher"));

  auto second = SettingsStore::openInMemory();
  SettingsStore::installStandard(second);
  EXPECT_EQ(&SettingsStore::standard(), second.get());
  EXPECT_FALSE(SettingsStore::standard().boolValue("FirstLancher"));
  // The standard store belongs to the process, so one left installed would reach tests that run
  // later in it.
  SettingsStore::resetStandardForTesting();
}

TEST_F(SettingsStoreTest, AValueReadBeforeFollowsTheStoresOwnWritesAndRemovals) {
  for (auto store : {open(), SettingsStore::openInMemory()}) {
    ASSERT_TRUE(store->setString("expire_time", "20990101000000"));
    ASSERT_EQ(store->string("expire_time"), "20990101000000");
    // Asks before the key exists, so that a remembered "absent" would be caught as well as a
    // remembered value once UserID is set.
    ASSERT_FALSE(store->has("UserID"));
    ASSERT_TRUE(store->setString("expire_time", "20991231235959"));
    ASSERT_TRUE(store->setInteger("UserID", 1021));
    EXPECT_EQ(store->string("expire_time"), "20991231235959");
    EXPECT_EQ(store->string("UserID"), "1021");
    ASSERT_TRUE(store->remove("expire_time"));
    EXPECT_EQ(store->string("expire_time"), std::nullopt);
    ASSERT_TRUE(store->setDouble("expire_time", 2.5));
    EXPECT_EQ(store->string("expire_time"), "2.5");
  }
}

// A change made behind an open store's back, and what that store must then read for "k"; nullopt
// means the key is gone.
struct OtherWriterCase {
  const char* name;
  std::function<void(const std::filesystem::path& dir)> write;
  std::optional<std::string> want;
};

TEST_F(SettingsStoreTest, AValueReadBeforeFollowsWhatAnotherConnectionCommits) {
  const OtherWriterCase cases[] = {
      {"another store object",
       [](const std::filesystem::path& dir) { ASSERT_TRUE(SettingsStore::open(dir)->setString("k", "new")); },
       "new"},
      {"another store object removing it",
       [](const std::filesystem::path& dir) { ASSERT_TRUE(SettingsStore::open(dir)->remove("k")); },
       std::nullopt},
      {"another process",
       [](const std::filesystem::path& dir) {
         pid_t child = ::fork();
         ASSERT_GE(child, 0);
         // The child uses a store it opens itself, not the one it inherited. _exit runs no
         // destructors, so the inherited connection is not closed from here.
         if (child == 0) ::_exit(SettingsStore::open(dir)->setString("k", "new") ? 0 : 1);
         int status = 0;
         ASSERT_EQ(::waitpid(child, &status, 0), child);
         ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
       },
       "new"},
      {"another connection of the same byte count",
       [](const std::filesystem::path& dir) {
         // "ole" is as long as "old", so the size of the file gives no hint of the change.
         runSql(dir / SettingsStore::kFileName, "UPDATE settings SET value = 'ole' WHERE key = 'k'");
       },
       "ole"},
      {"another connection that turns the file to WAL",
       [](const std::filesystem::path& dir) {
         // In WAL mode a commit goes to the -wal file first, so the main file need not change with
         // it. The switch needs the database to itself for a moment, so it works only while the
         // store holds no read open.
         runSql(dir / SettingsStore::kFileName,
                "PRAGMA journal_mode = WAL; UPDATE settings SET value = 'wal' WHERE key = 'k'");
       },
       "wal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto store = SettingsStore::open(dir.path());
    ASSERT_TRUE(store->setString("k", "old"));
    // Reads the value and the absence below before the other writer acts, so that anything the
    // store remembers is in place to go stale.
    ASSERT_EQ(store->string("k"), "old");
    ASSERT_FALSE(store->has("other"));

    c.write(dir.path());
    EXPECT_EQ(store->string("k"), c.want);
    EXPECT_FALSE(store->has("other"));

    // Its own writes after the other's still read back at once, now and after reopening.
    ASSERT_TRUE(store->setString("k", "ours"));
    ASSERT_TRUE(store->setBool("other", true));
    EXPECT_EQ(store->string("k"), "ours");
    EXPECT_TRUE(store->boolValue("other"));
    EXPECT_EQ(SettingsStore::open(dir.path())->string("k"), "ours");
  }
  EXPECT_TRUE(log_.warnings().empty());
}

// Two clients on one folder each with what it read at its start: a write of one never brings back what
// the other removed meanwhile, nor keeps the other from reading the removal.
TEST_F(SettingsStoreTest, AWriteOfOneStoreKeepsWhatAnotherStoreRemovedMeanwhile) {
  struct Case {
    const char* what;
    std::function<void(SettingsStore&)> laterChange;
  };
  const Case cases[] = {
      {"it sets the token's expiry",
       [](SettingsStore& s) { ASSERT_TRUE(s.setString("expire_time", "2099")); }},
      {"it sets the removed key's neighbour",
       [](SettingsStore& s) { ASSERT_TRUE(s.setBool("RemeberUser", true)); }},
      {"it removes another key", [](SettingsStore& s) { ASSERT_TRUE(s.remove("loginTime")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto a = SettingsStore::open(dir.path());
    auto b = SettingsStore::open(dir.path());
    ASSERT_TRUE(a->setString("UserID", "10086"));
    ASSERT_TRUE(a->setDouble("loginTime", 1700000000.0));
    // Makes sure b has seen the UserID. If b wrote back all it knew instead of the one key it
    // changes, the removed value would return with that write.
    ASSERT_EQ(b->string("UserID"), "10086");

    ASSERT_TRUE(a->remove("UserID"));
    c.laterChange(*b);

    // a made the removal, b must see it, and the newly opened store shows what the file holds.
    for (const auto& store : {a, b, SettingsStore::open(dir.path())}) EXPECT_FALSE(store->has("UserID"));
  }
  EXPECT_TRUE(log_.warnings().empty());
}

}  // namespace
