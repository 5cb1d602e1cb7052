#include "WebKitEngineFixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/base/Log.h"

namespace ui::testing {
namespace {

// Without its module the window still runs: pages fall back to the headless engine, said once.
TEST_F(WebKitEngineTest, AModuleThatCannotLoadLeavesPagesHeadlessAndIsSaidOnce) {
  leaveEngineUnderTest();
  std::vector<std::string> warnings;
  base::setLogSink([&](base::LogLevel level, std::string_view line) {
    if (level == base::LogLevel::warning) warnings.emplace_back(line);
  });
  {
    host::WebKitLoader missing(folders().root.string() + "/none/qinglan-webkit.so", nullptr, {});
    auto first = WebView::create(Rect(0, 64, 320, 400));
    auto second = WebView::create(Rect(0, 64, 320, 400));
    EXPECT_EQ(first->engine(), nullptr);
    EXPECT_EQ(second->engine(), nullptr);
    EXPECT_FALSE(missing.loaded());
  }
  base::setLogSink({});
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("web engine: cannot load"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("pages run on the headless engine"), std::string::npos) << warnings[0];
  std::string why;
  ASSERT_TRUE(useEngineUnderTest(why)) << why;
}

// A copy of the engine's module with its guard missing or an empty file. Pages go over to the headless
// engine, which refuses the redirect, before the real one loads anything; it is said once.
TEST_F(WebKitEngineTest, WithoutAGuardThatReportsPagesRunHeadlessAndTheOtherHostHearsNothing) {
  struct Case {
    const char* name;
    GuardFile guard;
    const char* said;
  };
  std::string location;
  server_.server().Get("/to-other", [&location](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", location);
  });
  for (const Case& c :
       {Case{"missing", GuardFile::none, "is missing"}, Case{"empty", GuardFile::empty, "did not report"}}) {
    SCOPED_TRACE(c.name);
    CredentialsHost other;
    location = other.withUser("/");
    onModuleCopy(folders().root / (std::string("module-") + c.name), c.guard, [&](host::WebKitLoader& copy) {
      for (int i = 1; i <= 2; ++i) {
        auto page = newPage();
        page->loadRequest(requestFor("/to-other"));
        ASSERT_TRUE(waitForEnds(i));
        EXPECT_EQ(delegate_->calls.back(), "fail 102");
        EXPECT_EQ(page->engine(), nullptr) << "the page went over to the headless engine";
      }
      EXPECT_TRUE(copy.loaded());
    });
    EXPECT_EQ(other.reached, 0) << "the other host heard nothing";
    const auto said = guardWarnings();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("pages run on the headless engine"), std::string::npos) << said[0];
  }
}

// The guard beside the module removed, or rebuilt in place (here to a file that is no module), while the
// window runs: the page processes started after take the copy the engine made at its start. A page in a
// new view's process, and a page that moves to another site (into another process), still have their
// redirects to an address with a user and password refused, on the real engine, and nothing is said.
TEST_F(WebKitEngineTest, AGuardRemovedOrRebuiltWhileTheWindowRunsStillGuardsEveryNewPageProcess) {
  SiteServer site("127.0.0.2");
  ASSERT_TRUE(site.listening());
  std::string location;
  for (httplib::Server* host : {&server_.server(), &site.server()}) {
    host->Get("/to-other", [&location](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", location);
    });
  }
  for (const char* change : {"removed", "rebuilt"}) {
    SCOPED_TRACE(change);
    CredentialsHost other("127.0.0.3");
    ASSERT_TRUE(other.server.listening());
    location = other.withUser("/");
    const auto folder = folders().root / (std::string("module-") + change);
    onModuleCopy(folder, GuardFile::built, [&](host::WebKitLoader&) {
      auto first = newPage();
      first->loadRequest(requestFor("/page1"));
      ASSERT_TRUE(waitForEnds(1));
      ASSERT_NE(first->engine(), nullptr);
      const auto guard = folder / "webkit-extensions" / "qinglan-webkit-guard.so";
      if (std::string(change) == "removed") {
        std::filesystem::remove(guard);
      } else {
        std::ofstream(guard, std::ios::trunc) << "another build";
      }

      auto second = newPage();
      second->loadRequest(requestFor("/to-other"));
      ASSERT_TRUE(waitForEnds(2));
      EXPECT_EQ(delegate_->calls.back(), "fail 102");
      EXPECT_NE(second->engine(), nullptr) << "a new view's page stays on the real engine";

      first->loadRequest(URLRequest(*URL::URLWithString(site.at("/to-other"))));
      ASSERT_TRUE(waitForEnds(3));
      EXPECT_EQ(delegate_->calls.back(), "fail 102");
      EXPECT_NE(first->engine(), nullptr) << "the page that moved stays on the real engine";
    });
    EXPECT_EQ(other.reached, 0) << "the other host heard nothing";
    EXPECT_EQ(guardWarnings(), std::vector<std::string>());
  }
}

// A page that moves to another site moves into another page process, whose guard reports the page's new
// id: the page shows there, on the real engine. With the guard's copy gone, a page that would move is
// held before anything of it goes and runs on the headless engine from there, which is said once, as is
// every new view's page; the other host hears nothing.
TEST_F(WebKitEngineTest, APageMovingToAnotherSiteShowsOnlyWhereTheGuardReportedForIt) {
  SiteServer site("127.0.0.2");
  ASSERT_TRUE(site.listening());
  CredentialsHost other("127.0.0.3");
  ASSERT_TRUE(other.server.listening());
  site.server().Get("/site", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<title>site</title>", "text/html");
  });
  site.server().Get("/to-other", [&other](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", other.withUser("/"));
  });
  const URLRequest toSite(*URL::URLWithString(site.at("/site")));
  const URLRequest toOther(*URL::URLWithString(site.at("/to-other")));

  web_->loadRequest(requestFor("/page1"));
  ASSERT_TRUE(waitForEnds(1));
  web_->loadRequest(toSite);
  ASSERT_TRUE(waitForEnds(2));
  EXPECT_EQ(delegate_->calls.back(), "finish");
  ASSERT_NE(web_->engine(), nullptr) << "the page on the other site stays on the real engine";
  EXPECT_EQ(web_->engine()->title(), "site");
  EXPECT_EQ(guardWarnings(), std::vector<std::string>());

  const auto before = guardCopies();
  onModuleCopy(folders().root / "module-copy-gone", GuardFile::built, [&](host::WebKitLoader&) {
    auto page = newPage();
    page->loadRequest(requestFor("/page1"));
    ASSERT_TRUE(waitForEnds(1));
    ASSERT_NE(page->engine(), nullptr);
    std::vector<std::string> made;
    std::ranges::set_difference(guardCopies(), before, std::back_inserter(made));
    ASSERT_EQ(made.size(), 1u) << "the copy's engine made one copy of the guard";
    EXPECT_EQ(modeOf(made[0]), 0700);
    ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(made[0]) / "qinglan-webkit-guard.so"));

    page->loadRequest(toOther);
    ASSERT_TRUE(waitForEnds(2));
    EXPECT_EQ(delegate_->calls.back(), "fail 102") << "the headless engine refused the redirect";
    EXPECT_EQ(page->engine(), nullptr) << "the page went over to the headless engine";
    auto next = newPage();
    EXPECT_EQ(next->engine(), nullptr);
  });
  EXPECT_EQ(other.reached, 0) << "the other host heard nothing";
  const auto said = guardWarnings();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("was removed or changed"), std::string::npos) << said[0];
}

// A page's own script may ask for an address with a user and password: the engine takes them out of the
// address before the guard sees the request, so it goes to that host, as any request a script makes
// goes where the script says.
TEST_F(WebKitEngineTest, APagesScriptReachesAHostNamedWithAUserButSendsNoCredentials) {
  CredentialsHost other;
  server_.server().Get("/xhr", [&other](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<title>xhr</title><script>var x = new XMLHttpRequest(); x.open('GET', '" + other.withUser("/x") +
            "'); x.onloadend = function() { document.title = 'done ' + x.status; }; x.send();</script>",
        "text/html");
  });
  web_->loadRequest(requestFor("/xhr"));
  ASSERT_TRUE(waitForEnds(1));
  ASSERT_TRUE(
      waitFor("the script's request to end", [&] { return web_->engine()->title().starts_with("done"); }));
  EXPECT_EQ(web_->engine()->title(), "done 401");
  EXPECT_EQ(other.reached, 1) << "the request reached the host";
  EXPECT_EQ(other.credentials, 0) << "asked for credentials, the engine sent none";
}

// The guard's copy goes into a folder no one but the user (and root) can change, checked as the data
// folder is: the runtime folder when it is the user's own and closed to others, else the data folder;
// never the temporary folder. Without either, pages run on the headless engine, which is said once.
TEST_F(WebKitEngineTest, TheGuardsCopyGoesOnlyWhereNoOneElseCanSwapIt) {
  struct Case {
    const char* name;
    int runtimeMode;  // the runtime folder's mode; -1: XDG_RUNTIME_DIR unset
    int runtimeParentMode;
    int dataMode;            // the folder holding the engine's folder
    const char* copiedInto;  // "runtime", "data", or "" for none
  };
  const Case cases[] = {
      {"the user's own runtime folder", 0700, 0755, 0700, "runtime"},
      {"no runtime folder", -1, 0755, 0700, "data"},
      {"a runtime folder open to others", 0755, 0755, 0700, "data"},
      {"a runtime folder others can write", 0777, 0755, 0700, "data"},
      {"a runtime folder under a folder others can write", 0700, 0777, 0700, "data"},
      {"neither", 0777, 0755, 0777, ""},
  };
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = saved ? saved : "";
  const auto temp = std::filesystem::temp_directory_path();
  auto copiesInTemp = [&temp] {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(temp)) {
      if (entry.path().filename().string().starts_with("qinglan-webkit-guard-")) found.insert(entry.path());
    }
    return found;
  };
  const auto tempBefore = copiesInTemp();
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto base = folders().root / ("runtime-" + std::to_string(++index));
    const auto runtime = base / "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(base, static_cast<std::filesystem::perms>(c.runtimeParentMode));
    std::filesystem::permissions(runtime, static_cast<std::filesystem::perms>(std::max(c.runtimeMode, 0)));
    if (c.runtimeMode < 0) {
      ::unsetenv("XDG_RUNTIME_DIR");
    } else {
      ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    const auto module = folders().root / ("module-runtime-" + std::to_string(index));
    std::filesystem::create_directories(module);
    std::filesystem::permissions(module, static_cast<std::filesystem::perms>(c.dataMode));
    const auto before = guardCopies();
    onModuleCopy(module, GuardFile::built, [&](host::WebKitLoader&) {
      auto page = newPage();
      std::vector<std::string> made;
      std::ranges::set_difference(guardCopies(), before, std::back_inserter(made));
      if (*c.copiedInto) {
        EXPECT_NE(page->engine(), nullptr);
        ASSERT_EQ(made.size(), 1u);
        const auto folder = std::filesystem::path(made[0]).parent_path();
        EXPECT_EQ(folder, std::string(c.copiedInto) == "runtime" ? runtime : module);
        EXPECT_EQ(modeOf(made[0]), 0700);
        page->loadRequest(requestFor("/page1"));
        ASSERT_TRUE(waitForEnds(1));
        EXPECT_NE(page->engine(), nullptr) << "the page runs on the real engine";
      } else {
        EXPECT_EQ(page->engine(), nullptr) << "no page process starts";
        EXPECT_TRUE(made.empty());
      }
    });
    const auto said = guardWarnings();
    if (*c.copiedInto) {
      EXPECT_EQ(said, std::vector<std::string>());
    } else {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_NE(said[0].find("has no folder of the user's own to be copied into"), std::string::npos)
          << said[0];
      EXPECT_NE(said[0].find("pages run on the headless engine"), std::string::npos) << said[0];
    }
  }
  if (saved) {
    ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  EXPECT_EQ(copiesInTemp(), tempBefore) << "nothing copied into the temporary folder";
}

// The copy is checked again before every new view's page process starts, not only at navigations: a
// copy changed after the engine's start gives the new view no page process at all.
TEST_F(WebKitEngineTest, AGuardCopyChangedBeforeANewViewsPageProcessKeepsThatViewHeadless) {
  const auto before = guardCopies();
  onModuleCopy(folders().root / "module-checked-early", GuardFile::built, [&](host::WebKitLoader&) {
    auto first = newPage();
    ASSERT_NE(first->engine(), nullptr);
    std::vector<std::string> made;
    std::ranges::set_difference(guardCopies(), before, std::back_inserter(made));
    ASSERT_EQ(made.size(), 1u);
    const auto copy = std::filesystem::path(made[0]) / "qinglan-webkit-guard.so";
    ASSERT_TRUE(std::filesystem::remove(copy));
    std::ofstream(copy) << "another module";

    auto next = newPage();
    EXPECT_EQ(next->engine(), nullptr) << "headless from its making";
  });
  const auto said = guardWarnings();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("was removed or changed"), std::string::npos) << said[0];
}

}  // namespace
}  // namespace ui::testing
