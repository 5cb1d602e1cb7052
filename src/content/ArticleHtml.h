#pragma once

#include <string>
#include <string_view>

// The rewriting of an article's HTML before it is shown without a base address.
namespace ArticleHtml {

// Removes every empty alt attribute with the space after it, then points every image address that
// starts with a slash (`<img src="/...`) at the API host through the checked join; one that starts with
// two ("//other.host/...") names its host and takes the API host's scheme. An address the join refuses
// ("/a@b", "/a\b", ...) is emptied, so nothing is loaded from anywhere else. Other forms of image
// addresses are left as they are. One pass over the text each, no pattern matching.
std::string rewrittenContent(std::string_view html);

}  // namespace ArticleHtml
