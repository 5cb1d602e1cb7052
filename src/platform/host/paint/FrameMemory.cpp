#include "platform/host/paint/FrameMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace host {

namespace {

// Blocks under this come from the heap, and freed ones stay in it until it holds more than the trim
// threshold beyond its use.
constexpr std::size_t kMmapThreshold = std::size_t{16} << 20;
constexpr std::size_t kTrimThreshold = std::size_t{32} << 20;
// What is taken beforehand stays well under the trim threshold, so giving it back never trims it.
constexpr std::size_t kMostHeld = std::size_t{24} << 20;
// The window's picture and the groups cairo pushes for the screen's layers in a first draw.
constexpr int kCairoPictures = 5;

}  // namespace

void keepFramesMemory() {
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
}

FirstFrameMemory::~FirstFrameMemory() {
  giveBack();
}

void FirstFrameMemory::prepare(std::size_t pictureBytes, int pictures) {
  if (state_ != State::empty) return;
  state_ = State::held;
  // A picture the allocator would map on its own is given back to the system at its free: none to keep.
  if (pictureBytes == 0 || pictureBytes >= kMmapThreshold || pictures <= 0) return;
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(pictures), kMostHeld / pictureBytes);
  // Taken here: a block taken on another thread would come from that thread's own heap.
  for (std::size_t i = 0; i < count; ++i) {
    if (void* block = std::malloc(pictureBytes)) blocks_.push_back(block);
  }
  if (blocks_.empty()) return;
  toucher_ = std::thread([blocks = blocks_, bytes = pictureBytes] {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (void* block : blocks) {
      auto* bytesOf = static_cast<volatile unsigned char*>(block);
      for (std::size_t at = 0; at < bytes; at += page) bytesOf[at] = 0;
      bytesOf[bytes - 1] = 0;
    }
  });
}

void FirstFrameMemory::prepareForWindow(int width, int height, int factor, bool cairoDraws) {
  const auto side = [factor](int pixels) {
    return static_cast<std::size_t>(std::max(0, pixels)) * static_cast<std::size_t>(std::max(1, factor));
  };
  prepare(side(width) * side(height) * 4, cairoDraws ? kCairoPictures : 1);
}

void FirstFrameMemory::giveBack() {
  if (state_ != State::held) return;
  state_ = State::done;
  if (toucher_.joinable()) toucher_.join();
  // The last first: each joins the heap's free top as it goes.
  for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) std::free(*it);
  blocks_.clear();
}

}  // namespace host
