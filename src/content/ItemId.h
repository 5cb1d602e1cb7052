#pragma once

#include <optional>

#include "platform/base/Json.h"

// The "id" of a list item, read as an integer; nothing when the item has none (missing, null, empty
// text or another kind), so that an action needing the id is skipped rather than sent with a made-up 0.
std::optional<int> itemIdOf(const Json& item);
