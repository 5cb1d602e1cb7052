/*
 * Plain value types for points, sizes, insets and rectangles, with the rectangle arithmetic that
 * layout and drawing need. Rect stores its size as given, even negative; the min, max, width and
 * height accessors normalise it on reading, and the operations that combine rectangles are built
 * on them. The null rectangle, marked by an infinite origin, passes through these operations as
 * "no area".
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>

namespace ui {

// Geometry in points, with the platform's rectangle rules: a rectangle with a negative size covers the
// same area as its standardised form, and the far edges are outside it.
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
  Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(Point o, Size s) : origin(o), size(s) {}
  Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

  // Compares the stored numbers, not the area: Rect(10, 0, -4, 2) and Rect(6, 0, 4, 2) cover the
  // same points but are unequal until standardised.
  bool operator==(const Rect&) const = default;

  // The stored origin, which is the right edge when the width is negative; minX gives the left
  // edge in either case.
  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return std::abs(size.width); }
  double height() const { return std::abs(size.height); }
  double minX() const { return std::min(origin.x, origin.x + size.width); }
  double maxX() const { return std::max(origin.x, origin.x + size.width); }
  // Holds for negative sizes too: origin 10 with width -4 gives 8, the middle of 6 to 10.
  double midX() const { return origin.x + size.width / 2; }
  double minY() const { return std::min(origin.y, origin.y + size.height); }
  double maxY() const { return std::max(origin.y, origin.y + size.height); }
  double midY() const { return origin.y + size.height / 2; }
  Point center() const { return {midX(), midY()}; }

  // The null rectangle is what an empty intersection gives.
  static Rect null() { return Rect(INFINITY, INFINITY, 0, 0); }
  bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
  // A negative size is not empty, since it still covers an area.
  bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

  Rect standardized() const { return Rect(minX(), minY(), width(), height()); }
  bool contains(Point p) const {
    // Near edges count and far ones do not, so rectangles side by side share no point: one from 0
    // to 10 holds 0 but not 10.
    return !isNull() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }
  bool contains(const Rect& r) const {
    // Here the far edges may coincide, so a rectangle that is not null contains itself.
    return !isNull() && !r.isNull() && r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() &&
           r.maxY() <= maxY();
  }
  Rect offsetBy(double dx, double dy) const {
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
  }
  // Negative amounts grow the rectangle; a rectangle inset past its size becomes null.
  Rect insetBy(double dx, double dy) const {
    Rect s = standardized();
    Rect r(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
    // A width of 10 inset by 5 leaves an empty rectangle of width 0 at a real place; inset by 6 it
    // would be -2, and null is returned.
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
  }
  Rect inset(const EdgeInsets& e) const {
    Rect s = standardized();
    Rect r(s.origin.x + e.left, s.origin.y + e.top, s.size.width - e.left - e.right,
           s.size.height - e.top - e.bottom);
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
  }
  bool intersects(const Rect& r) const { return !intersection(r).isEmpty(); }
  Rect intersection(const Rect& r) const {
    if (isNull() || r.isNull()) return null();
    double x0 = std::max(minX(), r.minX()), x1 = std::min(maxX(), r.maxX());
    double y0 = std::max(minY(), r.minY()), y1 = std::min(maxY(), r.maxY());
    // Rectangles that only touch give one of zero width or height with a finite origin, not null;
    // intersects still says no, because it asks isEmpty.
    if (x1 < x0 || y1 < y0) return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  Rect unionWith(const Rect& r) const {
    // Null is the neutral start for gathering a union. An empty rectangle that is not null still
    // counts, and stretches the result to its place.
    if (isNull()) return r;
    if (r.isNull()) return *this;
    double x0 = std::min(minX(), r.minX()), x1 = std::max(maxX(), r.maxX());
    double y0 = std::min(minY(), r.minY()), y1 = std::max(maxY(), r.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  // Smallest rectangle of whole numbers that holds this one.
  Rect integral() const {
    // Infinity minus infinity is not a number, so null is returned as it is. Otherwise 0.4 to 1.6
    // becomes 0 to 2.
    if (isNull()) return *this;
    double x0 = std::floor(minX()), y0 = std::floor(minY());
    return Rect(x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0);
  }
};

inline bool rectContainsPoint(const Rect& r, Point p) {
  return r.contains(p);
}

inline std::ostream& operator<<(std::ostream& os, Point p) {
  return os << "{" << p.x << ", " << p.y << "}";
}
inline std::ostream& operator<<(std::ostream& os, Size s) {
  return os << "{" << s.width << ", " << s.height << "}";
}
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "{" << r.origin << ", " << r.size << "}";
}
inline std::ostream& operator<<(std::ostream& os, const EdgeInsets& e) {
  return os << "{" << e.top << ", " << e.left << ", " << e.bottom << ", " << e.right << "}";
}

}  // namespace ui
