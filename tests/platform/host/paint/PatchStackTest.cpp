#include "platform/host/paint/PatchStack.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace host {
namespace {

using render::PixelRect;
using Patch = PatchStack::Patch;

// A picture of a phone's screen at scale 2.
constexpr int kWidth = 640, kHeight = 1136;

struct Frame {
  std::vector<PixelRect> changed;
  // What the frame does: whole, or the patches drawn (bottom to top) and hidden.
  bool whole = false;
  std::vector<Patch> drawn;
  std::vector<int> hidden;
  std::vector<Patch> shownAfter;
};

struct Case {
  std::string name;
  std::vector<Frame> frames;
};

std::vector<Frame> manyCarets() {
  // Carets far apart, one a frame, each its own patch, until the next passes the count.
  std::vector<Frame> frames;
  std::vector<Patch> shown;
  for (int i = 0; i < static_cast<int>(PatchStack::kMostPatches); ++i) {
    const PixelRect caret{(i % 4) * 160, (i / 4) * 280, 4, 40};
    shown.push_back({i, caret});
    frames.push_back({{caret}, false, {{i, caret}}, {}, shown});
  }
  frames.push_back({{{600, 1100, 4, 30}}, true, {}, {}, shown});
  return frames;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class PatchStackTest : public testing::TestWithParam<Case> {};

TEST_P(PatchStackTest, ShowsEachFrameOverTheOlderOnes) {
  PatchStack stack;
  stack.resize(kWidth, kHeight);
  int index = 0;
  for (const Frame& frame : GetParam().frames) {
    SCOPED_TRACE("frame " + std::to_string(index++));
    const PatchStack::Plan plan = stack.add(frame.changed);
    EXPECT_EQ(plan.whole, frame.whole);
    EXPECT_EQ(plan.drawn, frame.drawn);
    EXPECT_EQ(plan.hidden, frame.hidden);
    EXPECT_EQ(stack.shown(), frame.shownAfter);
  }
}

const PixelRect kBand{0, 300, 640, 64};    // a band across the screen (a banner dragged)
const PixelRect kCount{500, 20, 100, 30};  // a count at the top
const PixelRect kCaret{200, 700, 4, 40};   // a caret half a screen below
const PixelRect kLine{40, 700, 560, 40};   // the caret's line
const PixelRect kWordA{40, 700, 120, 40};  // two pieces of one line
const PixelRect kWordB{180, 700, 120, 40};

INSTANTIATE_TEST_SUITE_P(
    Frames, PatchStackTest,
    testing::Values(
        // A band changed at every frame keeps one patch, drawn again where it is.
        Case{"band",
             {{{kBand}, false, {{0, kBand}}, {}, {{0, kBand}}},
              {{kBand}, false, {{0, kBand}}, {}, {{0, kBand}}},
              {{kBand}, false, {{0, kBand}}, {}, {{0, kBand}}}}},
        // Pieces of one band (a row of widgets) make one patch, not one each.
        Case{"band in pieces",
             {{{{0, 300, 128, 64}, {128, 300, 128, 64}, {256, 300, 128, 64}, {384, 300, 256, 64}},
               false,
               {{0, kBand}},
               {},
               {{0, kBand}}}}},
        // A scattered change (a count at the top, a caret below) makes two small patches, not the
        // rectangle holding both.
        Case{"scattered",
             {{{kCount, kCaret}, false, {{0, kCount}, {1, kCaret}}, {}, {{0, kCount}, {1, kCaret}}}}},
        // Two pieces of one line, near each other, share a patch.
        Case{"near", {{{kWordA, kWordB}, false, {{0, {40, 700, 260, 40}}}, {}, {{0, {40, 700, 260, 40}}}}}},
        // A key changes the line, then a blink draws only the caret, over the line's patch; the next
        // key's line takes the newest patch under it, the other goes, its number serving the next blink.
        Case{"key then blink",
             {{{kLine}, false, {{0, kLine}}, {}, {{0, kLine}}},
              {{kCaret}, false, {{1, kCaret}}, {}, {{0, kLine}, {1, kCaret}}},
              {{kLine}, false, {{1, kLine}}, {0}, {{1, kLine}}},
              {{kCaret}, false, {{0, kCaret}}, {}, {{1, kLine}, {0, kCaret}}}}},
        // Past a third of the screen under patches the area is drawn whole; nothing kept changes.
        Case{"past a third",
             {{{kBand}, false, {{0, kBand}}, {}, {{0, kBand}}},
              {{{0, 400, 640, 340}}, true, {}, {}, {{0, kBand}}}}},
        Case{"past the count", manyCarets()}),
    [](const testing::TestParamInfo<Case>& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

// Once the area is drawn whole no patch shows anything, and their numbers serve again.
TEST(PatchStack, ClearedShowsNothingAndNumbersServeAgain) {
  PatchStack stack;
  stack.resize(kWidth, kHeight);
  stack.add({kCount, kCaret});
  stack.clear();
  EXPECT_TRUE(stack.shown().empty());
  EXPECT_EQ(stack.pixelsShown(), 0);
  const PatchStack::Plan plan = stack.add({kBand});
  ASSERT_EQ(plan.drawn.size(), 1u);
  EXPECT_LT(plan.drawn[0].id, 2);
}

}  // namespace
}  // namespace host
