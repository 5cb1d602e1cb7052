#include "platform/store/StoreFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "StoreTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The way to a folder of the client's (the engine's `Caches/WebKit`, the pictures' `Caches/images`) is
// taken only through the user's own folders: a link or another user's folder on it would have the client
// write where it leads.
TEST(StoreFiles, AFolderIsOpenedOnlyThroughFoldersOfTheUsersOwnAndNoLink) {
  struct Case {
    const char* what;
    std::function<bool(const fs::path& data, const fs::path& elsewhere)> put;  // false: cannot be made here
    std::string problem;  // the end of what is said; empty when the folder opens
  };
  const Case cases[] = {
      {"nothing there yet", [](auto&, auto&) { return true; }, ""},
      {"folders of the user's",
       [](auto& d, auto&) { return fs::create_directories(d / "Caches" / "WebKit"); }, ""},
      {"the caches folder a link",
       [](auto& d, auto& e) {
         fs::create_directory_symlink(e, d / "Caches");
         return true;
       },
       "/Caches is a link"},
      {"the engine's folder a link",
       [](auto& d, auto& e) {
         fs::create_directories(d / "Caches");
         fs::create_directory_symlink(e, d / "Caches" / "WebKit");
         return true;
       },
       "/Caches/WebKit is a link"},
      {"a file in the way",
       [](auto& d, auto&) {
         storetest::writeBytes(d / "Caches", "x");
         return true;
       },
       "/Caches is not a folder"},
      {"another user's caches folder",
       [](auto& d, auto&) {
         fs::create_directories(d / "Caches");
         return storetest::giveToAnotherUser(d / "Caches");
       },
       "/Caches belongs to another user (uid 65534)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    storetest::TempDir data;
    storetest::TempDir elsewhere;
    if (!c.put(data.path(), elsewhere.path())) {
      std::cout << "[ SKIPPED  ] " << c.what << ": another user's folder needs the superuser to make\n";
      continue;
    }
    const auto folder = store::openOwnFolder(data.path(), fs::path("Caches") / "WebKit", true);
    EXPECT_EQ(folder.ok(), c.problem.empty()) << folder.problem;
    EXPECT_TRUE(folder.problem.ends_with(c.problem)) << folder.problem;
    EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "nothing is made through a link";
    if (std::string(c.what) == "nothing there yet") {
      EXPECT_EQ(storetest::entryModeOf(data.path() / "Caches"), 0700u) << "made owner-only";
      EXPECT_EQ(storetest::entryModeOf(data.path() / "Caches" / "WebKit"), 0700u);
    }
  }
}

}  // namespace

namespace storefilestest {

namespace fs = std::filesystem;

// What is set aside is kept for a person to look at, never left for others to read or write through.
TEST(StoreFiles, WhatIsSetAsideIsOwnerOnlyAndALinkStaysALink) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> put;
    unsigned wantMode;  // of the entry set aside, links not followed; 0 for a link
  };
  const Case cases[] = {
      {"a file open to others",
       [](auto& f) {
         storetest::writeBytes(f, "bytes");
         fs::permissions(f, static_cast<fs::perms>(0644));
       },
       0600},
      {"a file others may write",
       [](auto& f) {
         storetest::writeBytes(f, "bytes");
         fs::permissions(f, static_cast<fs::perms>(0666));
       },
       0600},
      {"a named pipe open to others", [](auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0666), 0); }, 0600},
      {"a folder open to others",
       [](auto& f) {
         fs::create_directory(f);
         fs::permissions(f, static_cast<fs::perms>(0755));
       },
       0700},
      {"a link", [](auto& f) { fs::create_symlink("/etc/hostname", f); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    storetest::TempDir dir;
    const auto f = dir.path() / "credentials.db";
    const mode_t old = ::umask(0);
    c.put(f);
    ::umask(old);
    auto moved = store::moveAside(f);
    ASSERT_TRUE(moved.has_value());
    struct stat st {};
    ASSERT_EQ(::lstat(moved->c_str(), &st), 0);
    if (c.wantMode == 0) {
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    } else {
      EXPECT_EQ(st.st_mode & 07777, c.wantMode);
    }
  }
}

}  // namespace storefilestest
