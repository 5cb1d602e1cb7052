/*
 * Checks how base::Bundle finds localized texts, resource files and JSON resources, and how it
 * picks the resources folder itself. The fixture points the one shared Bundle at a fresh temporary
 * folder before a case and back at the default after it, so a case writes its files first and then
 * asks. The search for the resources folder is instead given the program's folder and the override
 * as arguments, and its answers are compared with the paths expected.
 */
#include "platform/base/Bundle.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/HostileInput.h"
#include "support/RootOnlySkips.h"

namespace {

namespace fs = std::filesystem;
using base::Bundle;

class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X in place, so the pattern has to be a string
    // that can be changed.
    std::string pattern = (fs::temp_directory_path() / "qinglan-bundle-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    fs::create_directories(dir_ / "bundle");
    fs::create_directories(dir_ / "strings");
    bundle().setResourceDirectory(dir_);
  }
  void TearDown() override {
    // The Bundle outlives the case, so it is turned away from the folder before the folder goes;
    // otherwise the next user of mainBundle() would look in a deleted tree.
    bundle().setResourceDirectory(Bundle::defaultResourceDirectory());
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  static Bundle& bundle() { return Bundle::mainBundle(); }
  // The folder must exist already, as ofstream creates none. The temporary stream closes at the
  // end of the statement, so the next one can read the file.
  void write(const fs::path& relative, const std::string& content) {
    std::ofstream(dir_ / relative, std::ios::binary) << content;
  }

  fs::path dir_;
};

TEST_F(BundleTest, LocalizedTextComesFromTheTableElseTheKeyAsItIs) {
  // Written after SetUp() set the directory, so the table has to be read no earlier than the
  // lookup. One entry is text, one a number and one null.
  write("strings/Localizable.json", R"({"《自动投标服务规则》": "Auto-bid rules", "确定": 1, "取消": null})");
  write("strings/Other.json", R"({"确定": "OK"})");
  struct Case {
    const char* key;
    const char* value;
    const char* table;
    const char* want;
  };
  // The order is the table's text, then the value, then the key: 同意 is in no table, so it gives
  // Agree when that is the value and itself when the value is empty. An empty table name means
  // Localizable, where 确定 is a number and falls back to the key, while Other has it as OK.
  const Case cases[] = {
      {"《自动投标服务规则》", "", "", "Auto-bid rules"},
      {"同意", "", "", "同意"},
      {"确定", "", "", "确定"},  // an entry that is no text is none
      {"取消", "", "", "取消"},
      {"确定", "", "Other", "OK"},
      {"同意", "Agree", "", "Agree"},
      {"同意", "", "Missing", "同意"},
      {"同意", "", "../strings/Localizable", "同意"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bundle().localizedStringForKeyValueTable(c.key, c.value, c.table), c.want) << c.key << c.table;
  EXPECT_EQ(base::localizedString("《自动投标服务规则》"), "Auto-bid rules");
}

TEST_F(BundleTest, WithoutATableEveryKeyShowsAsItIs) {
  EXPECT_EQ(base::localizedString("请在设备的设置-隐私-相机中允许访问相机。"),
            "请在设备的设置-隐私-相机中允许访问相机。");
}

TEST_F(BundleTest, ResourcePathsStayInsideTheBundleFolder) {
  write("bundle/content.json", "[]");
  // Lies beside the bundle folder, so ../secret names a file that does exist and is refused for
  // where it is, not for being absent.
  write("secret.json", "[]");
  EXPECT_EQ(bundle().pathForResourceOfType("content", "json"), (dir_ / "bundle" / "content.json").string());
  EXPECT_FALSE(bundle().pathForResourceOfType("content", "txt"));
  EXPECT_FALSE(bundle().pathForResourceOfType("../secret", "json"));
  EXPECT_FALSE(bundle().pathForResourceOfType("", "json"));
  fs::create_directories(dir_ / "bundle" / "folder.json");
  EXPECT_FALSE(bundle().pathForResourceOfType("folder", "json")) << "a folder is no resource file";
  // The link's own path is inside the bundle folder and its target outside, so comparing the
  // path's text alone would let it through.
  fs::create_symlink(dir_ / "secret.json", dir_ / "bundle" / "link.json");
  EXPECT_FALSE(bundle().pathForResourceOfType("link", "json"));
}

TEST_F(BundleTest, JsonResourceIsReadWhenWellFormedSmallAndShallow) {
  write("bundle/content.json", R"([{"type": "txt", "content": "取现"}, {"type": "img", "name": "a"}])");
  auto notes = bundle().jsonResource("content");
  ASSERT_TRUE(notes);
  ASSERT_TRUE(notes->is_array());
  EXPECT_EQ((*notes)[1]["name"], "a");

  write("bundle/broken.json", R"([{"type": "txt")");
  // Two levels past the bound with each bracket closed, so the depth is the reason to refuse it.
  // The shallow file below sits exactly at the bound and is read.
  write("bundle/deep.json",
        std::string(Bundle::kMaxJsonDepth + 2, '[') + std::string(Bundle::kMaxJsonDepth + 2, ']'));
  // A well-formed JSON string whose two quotes take it two bytes over kMaxResourceSize.
  write("bundle/huge.json", "\"" + std::string(Bundle::kMaxResourceSize, 'x') + "\"");
  write("bundle/shallow.json",
        std::string(Bundle::kMaxJsonDepth, '[') + std::string(Bundle::kMaxJsonDepth, ']'));
  EXPECT_FALSE(bundle().jsonResource("broken"));
  EXPECT_FALSE(bundle().jsonResource("deep"));
  EXPECT_FALSE(bundle().jsonResource("huge"));
  EXPECT_FALSE(bundle().jsonResource("missing"));
  EXPECT_TRUE(bundle().jsonResource("shallow"));
}

TEST_F(BundleTest, JsonResourcesWithValuesItCannotHoldAreNoneAndTablesKeepTheKeys) {
  for (const auto& value : support::hostileJsonValues()) {
    write("bundle/hostile.json", support::withHostileValue(R"({"type": "txt"})", value.text));
    EXPECT_FALSE(bundle().jsonResource("hostile")) << value.name;
    write("strings/Localizable.json", support::withHostileValue(R"({"确定": "OK"})", value.text));
    bundle().setResourceDirectory(dir_);  // the table is read afresh
    // One value that cannot be held costs the whole table: the entry OK is not used either, and
    // the key is shown.
    EXPECT_EQ(bundle().localizedStringForKeyValueTable("确定"), "确定") << value.name;
  }
}

TEST_F(BundleTest, AProgramFindsTheNearestResourcesFolderAboveItselfOrTheOneItIsTold) {
  // Folders of resources (marked or not) laid out as an install and a build folder lay them.
  for (const char* marked :
       {"usr/share/qinglan", "usr/local/share/qinglan", "build/share/qinglan", "share/qinglan", "tmp/told"}) {
    fs::create_directories(dir_ / marked / "fonts");
    write(fs::path(marked) / Bundle::kResourceMarker, "<fontconfig/>");
  }
  fs::create_directories(dir_ / "opt/share/qinglan/fonts");  // no fonts.conf: not a resources folder
  struct Case {
    const char* program;   // the program's folder, under the tree; "" for none known
    const char* override;  // the override's value; nullptr: unset; "tmp/told" is made absolute
    const char* want;      // under the tree; "" for none
  };
  // The search climbs from the program's folder and tries share/qinglan under the folders above
  // it, three at the most. From build/tests/platform/base the third is build, which has one; from
  // the folder deeper, build is the fourth, so nothing is found. usr/local/lib/qinglan meets
  // usr/local at the second step, before usr at the third.
  const Case cases[] = {
      {"usr/bin", nullptr, "usr/share/qinglan"},
      {"usr/lib/qinglan", nullptr, "usr/share/qinglan"},
      {"usr/libexec/qinglan", nullptr, "usr/share/qinglan"},
      {"usr/local/lib/qinglan", nullptr, "usr/local/share/qinglan"},  // not the /usr it lies in
      {"build/src/app", nullptr, "build/share/qinglan"},
      {"build/server-standin", nullptr, "build/share/qinglan"},
      {"build/tests/platform/base", nullptr, "build/share/qinglan"},
      {"opt/bin", nullptr, "share/qinglan"},              // an unmarked folder is passed over
      {"build/tests/platform/base/deeper", nullptr, ""},  // four folders up is too far
      {"usr/bin", "", "usr/share/qinglan"},               // an empty override is none
      {"usr/bin", "tmp/told", "tmp/told"},
      {"", "tmp/told", "tmp/told"},
      {"", nullptr, ""},
  };
  for (const auto& c : cases) {
    fs::create_directories(dir_ / c.program);
    // Keeps three states apart: unset is passed as nullptr below, empty stays empty, and a name
    // becomes an absolute path under the tree.
    const std::string override =
        c.override && *c.override ? (dir_ / c.override).string() : std::string(c.override ? c.override : "");
    const fs::path program = *c.program ? dir_ / c.program : fs::path();
    const fs::path want = *c.want ? (dir_ / c.want).lexically_normal() : fs::path();
    EXPECT_EQ(Bundle::locateResourceDirectory(c.override ? override.c_str() : nullptr, program), want)
        << c.program << " told " << (c.override ? c.override : "nothing");
  }
}

// A resources folder another user could have put in the program's way, or changed, is passed over for the
// next place, said in one line naming it and why.
TEST_F(BundleTest, AResourcesFolderAnotherUserControlsIsPassedOverForTheNextPlace) {
  struct Row {
    const char* what;
    bool needsRoot;
    const char* spoiled;  // a resources folder, under the row's tree
    // "open": its folder others can write; "openAbove": the one above that; "theirs": another user's
    const char* how;
    const char* override;  // the override, under the tree; nullptr: unset
    const char* want;      // under the tree; "" for none
    const char* said;      // the start of the reason told
  };
  const Row rows[] = {
      {"the nearest one in a folder others can write", false, "build/share/qinglan", "open", nullptr,
       "share/qinglan", "/build/share can be written by other users (mode 0777)"},
      {"the nearest one below a folder others can write, not sticky", false, "build/share/qinglan",
       "openAbove", nullptr, "share/qinglan",
       "/build can be written by other users (mode 0777) and is not sticky"},
      {"the told one, in a folder others can write", false, "told/qinglan", "open", "told/qinglan",
       "build/share/qinglan", "/told can be written by other users (mode 0777)"},
      {"the nearest one planted by another user", true, "build/share/qinglan", "theirs", nullptr,
       "share/qinglan", "/build/share/qinglan belongs to uid 65534"},
  };
  int index = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The rows needing the superuser come last.
    if (row.needsRoot && ::geteuid() != 0) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::anotherUsersEntry);
    // Each row gets a tree of its own, so one row's changed mode or owner cannot affect the next.
    const fs::path tree = dir_ / ("tree" + std::to_string(index++));
    for (const char* folder : {"build/share/qinglan", "share/qinglan", "told/qinglan"}) {
      fs::create_directories(tree / folder / "fonts");
      std::ofstream(tree / folder / Bundle::kResourceMarker) << "<fontconfig/>";
    }
    // The climb from here reaches build at the second step and the tree's root at the third, so
    // share/qinglan is the fallback once build/share/qinglan is refused. A told folder is tried
    // before both.
    fs::create_directories(tree / "build/src/app");
    const fs::path spoiled = tree / row.spoiled;
    if (std::string_view(row.how) == "open") {
      ASSERT_EQ(::chmod(spoiled.parent_path().c_str(), 0777), 0);
    } else if (std::string_view(row.how) == "openAbove") {
      ASSERT_EQ(::chmod(spoiled.parent_path().parent_path().c_str(), 0777), 0);
    } else {
      ASSERT_EQ(::chown(spoiled.c_str(), 65534, 65534), 0);
    }
    std::vector<std::string> refused;
    const std::string override = row.override ? (tree / row.override).string() : std::string();
    const auto found = Bundle::locateResourceDirectory(row.override ? override.c_str() : nullptr,
                                                       tree / "build/src/app", &refused);
    EXPECT_EQ(found, *row.want ? (tree / row.want).lexically_normal() : fs::path());
    ASSERT_EQ(refused.size(), 1u);
    // rfind limited to position 0 tests how the text begins, so it may go on after the reason.
    EXPECT_EQ(refused[0].rfind("the resources folder " + spoiled.lexically_normal().string() +
                                   " is not used: " + tree.string() + row.said,
                               0),
              0u)
        << refused[0];
  }
}

TEST_F(BundleTest, ARelativeOverrideIsTakenFromTheCurrentFolder) {
  EXPECT_EQ(Bundle::locateResourceDirectory("res", "/usr/bin"),
            (fs::current_path() / "res").lexically_normal());
}

TEST_F(BundleTest, TheTestsOwnResourcesAreFoundBesideTheBuild) {
  EXPECT_TRUE(Bundle::hasResources()) << Bundle::defaultResourceDirectory();
  // The default folder is unaffected by SetUp(), which points the shared Bundle at a folder of
  // another name.
  EXPECT_EQ(Bundle::defaultResourceDirectory().filename(), "qinglan");
}

}  // namespace
