#include "platform/host/paint/RendererChoice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/RootOnlySkips.h"

namespace host {
namespace {

// Sets a variable for one case, and puts back what was there.
class EnvironmentAside {
 public:
  explicit EnvironmentAside(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) was_ = value;
    ::unsetenv(name);
  }
  ~EnvironmentAside() {
    if (was_) {
      ::setenv(name_, was_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  EnvironmentAside(const EnvironmentAside&) = delete;
  EnvironmentAside& operator=(const EnvironmentAside&) = delete;

 private:
  const char* name_;
  std::optional<std::string> was_;
};

std::string valueOf(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "(unset)";
}

// A folder of render nodes as /dev/dri holds them: `node` (if any), readable and writable when `open`.
std::filesystem::path nodesFolder(const std::string& node, bool open) {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("renderer-choice-" + std::to_string(::getpid()) + "-" + node);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  if (!node.empty()) {
    std::ofstream(folder / node).put('\0');
    ::chmod((folder / node).c_str(), open ? 0600 : 0);
  }
  return folder;
}

// Each row of the table, and what the environment then says the toolkit draws with.
TEST(RendererChoiceTest, GLIsTurnedOffOnlyWhereNoGPUIsThereAndNothingWasChosen) {
  struct Case {
    const char* gdkDebug;  // nullptr: unset
    const char* gskRenderer;
    const char* node;
    bool nodeOpen;
    const char* wantDebug;
    const char* wantRenderer;
    bool wantCairo;
  };
  const Case cases[] = {
      {"", nullptr, "", false, "", "(unset)", false},  // set, even to nothing: the choice stands
      {"gl-disable", nullptr, "", false, "gl-disable", "(unset)", true},
      {nullptr, nullptr, "renderD128", true, "(unset)", "(unset)", false},  // a GPU: GL
      {nullptr, nullptr, "", false, "gl-disable", "cairo", true},           // no node at all
      {nullptr, nullptr, "card0", true, "gl-disable", "cairo", true},       // a card, but no render node
      {nullptr, "ngl", "", false, "gl-disable", "ngl", true},               // a renderer named stands
  };
  for (const Case& c : cases) {
    EnvironmentAside debug("GDK_DEBUG");
    EnvironmentAside renderer("GSK_RENDERER");
    if (c.gdkDebug) ::setenv("GDK_DEBUG", c.gdkDebug, 1);
    if (c.gskRenderer) ::setenv("GSK_RENDERER", c.gskRenderer, 1);
    const std::filesystem::path folder = nodesFolder(c.node, c.nodeOpen);
    drawWithoutGLWhereThereIsNoGPU(folder);
    const std::string row =
        std::string("GDK_DEBUG=") + (c.gdkDebug ? c.gdkDebug : "(unset)") + " node=" + c.node;
    EXPECT_EQ(valueOf("GDK_DEBUG"), c.wantDebug) << row;
    EXPECT_EQ(valueOf("GSK_RENDERER"), c.wantRenderer) << row;
    EXPECT_EQ(cairoWillDraw(), c.wantCairo) << row;
    std::filesystem::remove_all(folder);
  }
}

// A render node in the folder is a GPU to draw with; no folder, no GPU.
TEST(RendererChoiceTest, ARenderNodeThatMayBeOpenedIsAGPU) {
  const std::filesystem::path open = nodesFolder("renderD128", true);
  EXPECT_TRUE(hasRenderNode(open));
  std::filesystem::remove_all(open);
  EXPECT_FALSE(hasRenderNode(open)) << "a folder that is not there";
}

// A node this process may not open is none: the toolkit could not draw with it.
TEST(RendererChoiceTest, ARenderNodeThatMayNotBeOpenedIsNoGPU) {
  if (::geteuid() == 0) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::unreadableFile);
  const std::filesystem::path shut = nodesFolder("renderD128", false);
  EXPECT_FALSE(hasRenderNode(shut));
  std::filesystem::remove_all(shut);
}

}  // namespace
}  // namespace host
