/*
 * Checks rectangle arithmetic against numbers worked by hand. The tests keep two kinds of nothing
 * apart: a null rectangle, given when there is no result, and an empty one, which has a place but
 * no area.
 */
#include "platform/ui/graphics/Geometry.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(Geometry, ContainsPointIncludesNearEdgesAndExcludesFarEdges) {
  struct Case {
    Rect rect;
    Point point;
    bool inside;
  };
  // The rectangle covers x from 10 up to 110 and y from 20 up to 70 without the far ends, so
  // neighbours sharing an edge do not both claim a point on it.
  const Case cases[] = {
      {Rect(10, 20, 100, 50), {10, 20}, true},  // top-left corner
      {Rect(10, 20, 100, 50), {109.99, 69.99}, true},
      {Rect(10, 20, 100, 50), {110, 40}, false},  // right edge
      {Rect(10, 20, 100, 50), {50, 70}, false},   // bottom edge
      {Rect(10, 20, 100, 50), {9.99, 40}, false},
      {Rect(110, 70, -100, -50), {10, 20}, true},  // negative size covers the same area
      {Rect(0, 0, 0, 10), {0, 5}, false},          // empty
      {Rect::null(), {0, 0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rect.contains(c.point), c.inside) << c.rect << " " << c.point;
}

TEST(Geometry, IntersectionOfDisjointRectanglesIsNullAndTouchingOnesEmpty) {
  Rect a(0, 0, 100, 100);
  EXPECT_EQ(a.intersection(Rect(50, 60, 100, 100)), Rect(50, 60, 50, 40));
  EXPECT_TRUE(a.intersection(Rect(200, 0, 10, 10)).isNull());
  Rect touching = a.intersection(Rect(100, 0, 10, 10));
  EXPECT_FALSE(touching.isNull());
  EXPECT_TRUE(touching.isEmpty());
  EXPECT_FALSE(a.intersects(Rect(100, 0, 10, 10)));
  EXPECT_EQ(a.unionWith(Rect::null()), a);
  // The union spans x from -10 to 100 and y from 0 to 150.
  EXPECT_EQ(a.unionWith(Rect(-10, 50, 20, 100)), Rect(-10, 0, 110, 150));
}

TEST(Geometry, InsetsShrinkFromEachSideAndOverInsetGivesNull) {
  Rect r(10, 10, 100, 40);
  EXPECT_EQ(r.insetBy(5, 10), Rect(15, 20, 90, 20));
  EXPECT_EQ(r.insetBy(-5, 0), Rect(5, 10, 110, 40));
  // Twice 21 is 42, more than the height of 40.
  EXPECT_TRUE(r.insetBy(0, 21).isNull());
  // Top 1, left 2, bottom 3, right 4: the width loses 6 and the height 4.
  EXPECT_EQ(r.inset(EdgeInsets{1, 2, 3, 4}), Rect(12, 11, 94, 36));
  EXPECT_EQ(r.offsetBy(-10, 5), Rect(0, 15, 100, 40));
  EXPECT_EQ(Rect(0.5, 0.25, 10, 10).integral(), Rect(0, 0, 11, 11));
}

}  // namespace
}  // namespace ui
