#pragma once

#include <string>

#include "platform/base/Json.h"

// One news item of the news list.
struct DiscoverModel {
  int ID = 0;
  // Whether the item came with an id at all: one without opens nothing.
  bool hasID = false;
  std::string title;
  std::string showTime;
  // The path of the news pages, from the answer's top level; the item's id goes right behind it.
  std::string url;

  static DiscoverModel fromItem(const Json& item, const Json& answer);
  // The news page's absolute address, or the empty text when it cannot be opened safely.
  std::string pageAddress() const;
};
