/*
 * Checks how the driver reports an action that fails and where it writes its files. The sink and
 * the folder provider are shared by the whole process, so the fixture swaps them before each test
 * and puts them back afterwards. Failures then arrive in a list that the tests can read, instead
 * of failing the test that provokes them.
 */
#include "platform/testing/DriverReport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"

namespace {

using testing::DriverReport;

// Hears the driver's failures instead of the tests' adapter, and puts the adapter's sink, its output
// folder and the environment back afterwards.
class DriverReportTest : public testing::AppTest {
 protected:
  // setSink and setOutputDirProvider return what was set before, which TearDown needs. The base
  // class is set up first, so what is saved is the state it leaves.
  void SetUp() override {
    AppTest::SetUp();
    adapterSink_ = DriverReport::setSink([this](const std::string& message) { heard_.push_back(message); });
    adapterDir_ = DriverReport::setOutputDirProvider(nullptr);
    // Copied into a string, because a later setenv may invalidate the pointer from getenv. A
    // variable that was not set leaves savedEnv_ empty, which differs from one set to an empty
    // text.
    if (const char* env = std::getenv("QINGLAN_TEST_OUTPUT_DIR")) savedEnv_ = env;
  }
  // The sink set in SetUp captures this fixture, so it has to be replaced before the fixture is
  // destroyed. The base class is torn down last, with the earlier sink back in place.
  void TearDown() override {
    DriverReport::setSink(adapterSink_);
    DriverReport::setOutputDirProvider(adapterDir_);
    if (savedEnv_) {
      setenv("QINGLAN_TEST_OUTPUT_DIR", savedEnv_->c_str(), 1);
    } else {
      unsetenv("QINGLAN_TEST_OUTPUT_DIR");
    }
    AppTest::TearDown();
  }

  std::vector<std::string> heard_;

 private:
  DriverReport::Sink adapterSink_;
  DriverReport::OutputDirProvider adapterDir_;
  std::optional<std::string> savedEnv_;
};

// The screen is empty, so none of the actions finds its target. Each must report exactly once,
// under its own name.
TEST_F(DriverReportTest, EachActionThatCannotActReportsOneFailureNamingItselfAndWhy) {
  showInWindow(ui::ViewController::create());
  struct Case {
    const char* action;
    std::function<void()> act;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"tap", [this] { driver().tap("不存在"); }, "不存在"},
      {"type", [this] { driver().type("不存在", "1"); }, "no text input"},
      {"tapAlertButton", [this] { driver().tapAlertButton("好的"); }, "no alert or action sheet"},
      {"pressReturn", [this] { driver().pressReturn(); }, "no text input is first responder"},
      {"activate", [this] { driver().activate("不存在"); }, "no element reads"},
  };
  for (const auto& c : cases) {
    heard_.clear();
    c.act();
    ASSERT_EQ(heard_.size(), 1u) << c.action;
    // rfind from position 0 is a prefix test: the message must begin with, for example, "tap: ".
    EXPECT_EQ(heard_[0].rfind(std::string(c.action) + ": ", 0), 0u) << heard_[0];
    EXPECT_NE(heard_[0].find(c.why), std::string::npos) << heard_[0];
  }
}

TEST_F(DriverReportTest, ATryFormReportsNothing) {
  showInWindow(ui::ViewController::create());
  EXPECT_FALSE(driver().tryTap("不存在").tapped);
  EXPECT_TRUE(heard_.empty());
}

TEST_F(DriverReportTest, WithoutASinkAFailureGoesToStandardError) {
  // TearDown installs the saved sink again, so this null does not last beyond the test.
  DriverReport::setSink(nullptr);
  testing::internal::CaptureStderr();
  DriverReport::failure("tap: nothing there");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tap: nothing there\n");
}

// Tries the three sources in order of precedence. An empty variable counts the same as none, and
// both give ".".
TEST_F(DriverReportTest, TheOutputFolderIsTheProvidersElseTheEnvironmentsElseTheCurrentFolder) {
  struct Case {
    const char* provider;  // null: none set
    const char* env;       // null: unset
    const char* expected;
  };
  const Case cases[] = {
      {"/from/provider", "/from/env", "/from/provider"},
      {nullptr, "/from/env", "/from/env"},
      {nullptr, "", "."},
      {nullptr, nullptr, "."},
  };
  for (const auto& c : cases) {
    // The provider holds its own copy of the path; a null one clears the provider left by the case
    // before.
    DriverReport::setOutputDirProvider(
        c.provider ? DriverReport::OutputDirProvider([p = std::string(c.provider)] { return p; }) : nullptr);
    if (c.env) {
      setenv("QINGLAN_TEST_OUTPUT_DIR", c.env, 1);
    } else {
      unsetenv("QINGLAN_TEST_OUTPUT_DIR");
    }
    EXPECT_EQ(DriverReport::outputDir(), c.expected)
        << (c.provider ? c.provider : "-") << " " << (c.env ? c.env : "-");
  }
}

TEST_F(DriverReportTest, ARelativeSnapshotIsWrittenIntoTheOutputFolder) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("driver-report-" + std::to_string(getpid()));
  DriverReport::setOutputDirProvider([dir] { return dir.string(); });
  showInWindow(ui::ViewController::create());
  // Nothing here creates the folder or its "shots" subfolder, so the snapshot has to make both.
  auto written = driver().snapshot("shots/one.png");
  EXPECT_EQ(written, (dir / "shots/one.png").string());
  EXPECT_TRUE(std::filesystem::exists(dir / "shots/one.png"));
  EXPECT_TRUE(heard_.empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
