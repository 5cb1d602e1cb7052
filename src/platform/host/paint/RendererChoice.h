#pragma once

#include <filesystem>

namespace host {

// Which of the toolkit's renderers draws the window, settled in the environment before the toolkit
// starts. Without a GPU the toolkit's GL is Mesa's software rasteriser: starting it takes a sixth of a
// second at every start, and every frame a share of a core, where cairo draws the same picture at once.
//
// clang-format off
// | GDK_DEBUG | a render node we may open | what is set                                         |
// |-----------|---------------------------|-----------------------------------------------------|
// | set       | any                       | nothing: a choice made in the environment stands    |
// | unset     | there                     | nothing: the toolkit draws with GL on the GPU       |
// | unset     | none                      | GDK_DEBUG=gl-disable, and GSK_RENDERER=cairo unless set |
// clang-format on
void drawWithoutGLWhereThereIsNoGPU(const std::filesystem::path& renderNodes = "/dev/dri");

// Whether `folder` has a render node this process may read and write: a GPU the toolkit could draw with.
bool hasRenderNode(const std::filesystem::path& folder);

// Whether the toolkit will draw with cairo, as the environment says once the choice above is made.
bool cairoWillDraw();

}  // namespace host
