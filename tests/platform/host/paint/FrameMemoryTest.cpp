#include "platform/host/paint/FrameMemory.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// A sanitizer's allocator is not the one whose heap these tests look at.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QINGLAN_SANITIZED_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QINGLAN_SANITIZED_MALLOC 1
#endif
#endif

namespace host {
namespace {

constexpr std::size_t kPicture = std::size_t{3} << 20;

#ifndef QINGLAN_SANITIZED_MALLOC

// How many of the pages of [`at`, `at` + `bytes`) are in memory.
std::size_t residentPages(const void* at, std::size_t bytes, std::size_t& pages) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(at) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(at) + bytes + page - 1) / page * page;
  std::vector<unsigned char> in((end - first) / page);
  pages = in.size();
  if (::mincore(reinterpret_cast<void*>(first), end - first, in.data()) != 0) return 0;
  std::size_t count = 0;
  for (unsigned char c : in) count += c & 1;
  return count;
}

// The first draw's pictures, taken after the memory was given back, are in memory already: no page of
// theirs is faulted in by the draw. (A heap never touched would have almost none of them in.)
TEST(FirstFrameMemoryTest, WhatTheFirstDrawTakesAfterItIsGivenBackIsAlreadyInMemory) {
  keepFramesMemory();
  FirstFrameMemory memory;
  memory.prepare(kPicture, 3);
  ASSERT_EQ(memory.blocks().size(), 3u);
  memory.giveBack();
  EXPECT_TRUE(memory.blocks().empty());
  std::vector<void*> pictures;
  for (int i = 0; i < 3; ++i) pictures.push_back(std::malloc(kPicture));
  for (void* picture : pictures) {
    std::size_t pages = 0;
    EXPECT_EQ(residentPages(picture, kPicture, pages), pages);
  }
  for (void* picture : pictures) std::free(picture);
}

#endif

// Its table: prepared once; given back once, and only what it holds; and never more than the heap keeps.
TEST(FirstFrameMemoryTest, TakesOnceGivesBackOnceAndStaysBounded) {
  keepFramesMemory();
  {
    FirstFrameMemory memory;
    memory.giveBack();  // empty: nothing
    memory.prepare(kPicture, 2);
    ASSERT_EQ(memory.blocks().size(), 2u);
    memory.prepare(kPicture, 4);  // held: nothing
    EXPECT_EQ(memory.blocks().size(), 2u);
    memory.giveBack();
    memory.prepare(kPicture, 2);  // done: nothing
    EXPECT_TRUE(memory.blocks().empty());
  }
  {
    FirstFrameMemory memory;
    memory.prepare(std::size_t{5} << 20, 5);
    EXPECT_EQ(memory.blocks().size(), 4u) << "at most 24 MiB";
  }  // given back at its end
  FirstFrameMemory mapped;
  mapped.prepare(std::size_t{16} << 20, 1);
  EXPECT_TRUE(mapped.blocks().empty()) << "a picture the allocator maps is given back at its free anyway";
}

// A window's first draw: pictures of its size in device pixels, as many as its renderer draws.
TEST(FirstFrameMemoryTest, AWindowTakesPicturesOfItsDevicePixelsAsManyAsItsRendererDraws) {
  keepFramesMemory();
  struct Case {
    int width, height, factor;
    bool cairo;
    std::size_t blocks;
    std::size_t bytes;
  };
  const Case cases[] = {
      {400, 300, 1, true, 5, 400 * 300 * 4},
      {400, 300, 2, true, 5, 800 * 600 * 4},
      {400, 300, 2, false, 1, 800 * 600 * 4},
      {1500, 1500, 2, true, 0, 0},  // a picture the allocator maps
  };
  for (const Case& c : cases) {
    FirstFrameMemory memory;
    memory.prepareForWindow(c.width, c.height, c.factor, c.cairo);
    ASSERT_EQ(memory.blocks().size(), c.blocks) << c.width << "x" << c.height << " at " << c.factor;
    for (void* block : memory.blocks()) EXPECT_GE(malloc_usable_size(block), c.bytes) << c.factor;
  }
}

}  // namespace
}  // namespace host
