#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace host {

// Every frame the toolkit draws the changed area into pictures of its size and frees them. The
// allocator gave such blocks back to the system at each free, so each frame's pages were faulted in
// again: a fifth of a key's processor time. Kept, they are reused. Called before the toolkit starts.
void keepFramesMemory();

// The window's first draw takes its pictures from heap pages never touched before, each faulted in on
// the main thread as it is drawn: about 30 ms of a window's first draw on a machine whose page faults
// are slow. Those pages are taken beforehand and touched on a thread of their own while the start waits
// for the display; handed back to the allocator just before the first draw, which then finds them in.
// Needs keepFramesMemory(): blocks under its threshold come from the heap and stay there once freed.
//
// clang-format off
// | state     | prepare()                                  | giveBack()                            |
// |-----------|--------------------------------------------|---------------------------------------|
// | empty     | takes the blocks, begins touching; → held  | nothing                               |
// | held      | nothing (one first frame)                  | waits for the touching, frees; → done |
// | done      | nothing                                    | nothing                               |
// clang-format on
//
// The destructor gives back what is still held.
class FirstFrameMemory {
 public:
  FirstFrameMemory() = default;
  FirstFrameMemory(const FirstFrameMemory&) = delete;
  FirstFrameMemory& operator=(const FirstFrameMemory&) = delete;
  ~FirstFrameMemory();

  // `pictureBytes`: one picture of the window's size in the display's pixels; `pictures`: how many of
  // them the first draw uses (cairo's draws one more for each group it pushes). Bounded, so the heap
  // never holds more than its trim threshold would keep.
  void prepare(std::size_t pictureBytes, int pictures);
  // For a window of `width` × `height` toolkit pixels of `factor` device pixels each: cairo's first draw
  // uses the window's picture and one of its size for each group it pushes, GL's one upload.
  void prepareForWindow(int width, int height, int factor, bool cairoDraws);
  void giveBack();
  // What is held (for the tests).
  const std::vector<void*>& blocks() const { return blocks_; }

 private:
  enum class State { empty, held, done };
  State state_ = State::empty;
  std::vector<void*> blocks_;
  std::thread toucher_;
};

}  // namespace host
