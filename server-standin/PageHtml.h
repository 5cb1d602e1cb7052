#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The HTML of the stand-in's partner pages: plain markup in the look of a partner's mobile pages, with
// every style inline and nothing fetched from elsewhere. Every text put into a page goes through
// escapeHtml, in element content and in attribute values alike.
namespace standin {

std::string escapeHtml(std::string_view text);

// A whole page: the title (also its header bar) and the body's markup as given.
std::string htmlPage(std::string_view title, std::string_view bodyHtml);

// One line of a card: a caption on the left and a value on the right, both texts.
std::string htmlRow(std::string_view caption, std::string_view value);
// A card around lines or fields.
std::string htmlCard(std::string_view innerHtml);
std::string htmlHidden(std::string_view name, std::string_view value);
// A labelled input; `attributes` is markup of our own (type, length, required), never outside text.
std::string htmlField(std::string_view caption, std::string_view name, std::string_view attributes);
// A form posted to `action` with its two buttons: the confirmation and "取消". Both submit by plain
// post, with "action" set to "confirm" or "cancel"; cancelling skips the browser's field checks.
std::string htmlForm(std::string_view action, std::string_view innerHtml, std::string_view confirmText);
// A notice of one failure: a heading and a line of text.
std::string htmlFailure(std::string_view heading, std::string_view text);
std::string htmlTable(std::initializer_list<std::string_view> headings,
                      const std::vector<std::vector<std::string>>& rows);

}  // namespace standin
