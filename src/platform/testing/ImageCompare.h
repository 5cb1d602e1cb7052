#pragma once

#include <string>

#include <gtest/gtest.h>

namespace testing {

// How far a picture may stray from its reference: a pixel differs when one of its channels is more
// than `channel` (0..255) away, and the pictures match while at most `fraction` of the pixels differ.
// Font rasterising may move a glyph edge by a level or two between library versions; a changed layout
// moves whole runs of pixels.
struct ImageTolerance {
  int channel = 24;
  double fraction = 0.002;
};

struct ImageCompareResult {
  bool matched = false;
  // Why the pictures do not match (or that the reference was rewritten).
  std::string message;
  double differingFraction = 0.0;
  int maxChannelDifference = 0;
  // Written only on a mismatch, in the test output folder.
  std::string actualCopyPath;
  std::string diffPath;

  explicit operator bool() const { return matched; }
  // So that EXPECT_TRUE(ImageCompare::matches(...)) prints the reason.
  operator ::testing::AssertionResult() const;
};

class ImageCompare {
 public:
  // Compares two PNG files. On a mismatch writes `<name>.actual.png` (a copy of the actual picture)
  // and `<name>.diff.png` (the reference faded, differing pixels red) into outputDir(), where <name>
  // is the reference's file name without ".png". With QINGLAN_UPDATE_GOLDEN=1 in the environment the
  // actual picture replaces the reference instead, and the comparison passes.
  static ImageCompareResult matches(const std::string& actualPng, const std::string& referencePng,
                                    ImageTolerance tolerance = {});

  // Where tests write pictures: $QINGLAN_TEST_OUTPUT_DIR, or the build tree's test-output folder.
  // Created on first use.
  static std::string outputDir();
  static bool updateRequested();
};

}  // namespace testing
