#pragma once

#include <compare>
#include <ostream>

namespace ui {

// A row of a table (or an item of a collection): section first, then row, in that order of sorting.
struct IndexPath {
  int section = 0;
  int row = 0;

  static IndexPath indexPathForRowInSection(int row, int section) { return IndexPath{section, row}; }
  static IndexPath indexPathForItemInSection(int item, int section) { return IndexPath{section, item}; }
  int item() const { return row; }

  auto operator<=>(const IndexPath&) const = default;
  bool operator==(const IndexPath&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const IndexPath& ip) {
  return os << "[" << ip.section << ", " << ip.row << "]";
}

}  // namespace ui
