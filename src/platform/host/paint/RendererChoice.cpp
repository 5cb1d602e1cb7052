/*
 * Looks for a GPU render node this process can open and, without one, sets the variables that make
 * GTK draw with cairo. The later query reads the same variables back, so its answer holds only
 * after the choice.
 */
#include "platform/host/paint/RendererChoice.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/base/Environment.h"

namespace host {

bool hasRenderNode(const std::filesystem::path& folder) {
  std::error_code error;
  // A missing folder sets `error` and yields the end iterator, so the loop is skipped: no GPU.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().string().starts_with("renderD") &&
        ::access(entry.path().c_str(), R_OK | W_OK) == 0)
      return true;
  }
  return false;
}

void drawWithoutGLWhereThereIsNoGPU(const std::filesystem::path& renderNodes) {
  if (std::getenv("GDK_DEBUG") || hasRenderNode(renderNodes)) return;
  base::setEnvironment("GDK_DEBUG", "gl-disable");
  base::setEnvironment("GSK_RENDERER", "cairo", false);
}

bool cairoWillDraw() {
  const char* renderer = std::getenv("GSK_RENDERER");
  const char* debug = std::getenv("GDK_DEBUG");
  return (renderer && std::string_view(renderer) == "cairo") ||
         (debug && std::string_view(debug).find("gl-disable") != std::string_view::npos);
}

}  // namespace host
