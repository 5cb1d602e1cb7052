#pragma once

#include <map>
#include <string>

namespace ui {

// What a headless page's HTML gives the web view, found by plain scans of the page, never a pattern
// matched against it.

// The page's title: the text of its first <title>, its character references decoded.
std::string titleOf(const std::string& html);

// Pages of the Chinese web often come in GB encodings; the page text is kept in UTF-8.
// The charset comes from the answer's Content-Type, else from a <meta> near the page's start.
std::string decodeBody(const std::string& body, const std::map<std::string, std::string>& headers);

// The text without the blanks (spaces, tabs, line breaks) at its ends.
std::string trimBlanks(const std::string& text);

}  // namespace ui
