#pragma once

#include <string>

namespace host {

// The engine's own scripts in every page, each in a world of its own, so the page's scripts can neither
// see nor speak for them.

// The page's ends: a Tab on its last control or a Shift+Tab on its first is taken and said on this
// message ("on", "back"), as is the kind of control that has the page's focus ("secret", "plain").
inline constexpr const char* kPageEndsMessage = "qinglanPageEnds";
inline constexpr const char* kPageEndsWorld = "qinglan-keys";
std::string pageEndsScript();

// Focuses the page's first control (`forward`) or its last; answers "none" when the page has none.
std::string focusEndControlScript(bool forward);

// Spans laid out as blocks with words of their own get a role, so a reader finds their words.
inline constexpr const char* kPageTextsWorld = "qinglan-texts";
const char* markPageTextsScript();

}  // namespace host
