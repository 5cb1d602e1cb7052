#pragma once

// The text layout's own helpers, shared by its sources; nothing else includes this.
#include <pango/pango.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/ui/text/TextLayout.h"

namespace ui::text_layout_internal {

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// What Pango tells of byte `at` of `text` (a character's start), asked of the text around it only: no
// cluster is that long. Nothing at the ends or in text that is not UTF-8.
std::optional<PangoLogAttr> logAttrAt(std::string_view text, std::size_t at);

// Whether a piece ends at a loose join: laid out alone, with no line past its own.
bool endsLoose(const TextLayout::Paragraph& paragraph);

}  // namespace ui::text_layout_internal
