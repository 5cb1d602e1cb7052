/*
 * Builds the partner pages as strings, from small pieces up to the whole document. Rows, fields
 * and cards are nested into a form, a table stands alone, and htmlPage puts the finished body
 * between its head and foot. Texts are escaped where a helper takes them in, while parameters that
 * hold markup, such as a card's or form's inner part, are inserted untouched. A caller that writes
 * its own markup must therefore escape the texts in it first, and no state is kept between calls.
 */
#include "server-standin/PageHtml.h"

#include <vector>

namespace standin {
namespace {

// The escrow partner's blue, a quiet page ground and the grey of secondary text.
constexpr const char* kStyle =
    "*{box-sizing:border-box}"
    "body{margin:0;background:#f2f4f7;color:#222;font:15px/1.5 -apple-system,'PingFang SC','Noto Sans CJK "
    "SC',"
    "sans-serif}"
    "header{background:#1f6fb2;color:#fff;text-align:center;font-size:17px;font-weight:bold;padding:11px 0}"
    "main{padding:10px 12px 24px}"
    ".card{background:#fff;border-radius:6px;margin:0 0 12px;padding:2px 14px}"
    ".row{display:flex;justify-content:space-between;gap:12px;padding:11px 0;border-bottom:1px solid #eef0f3}"
    ".row:last-child{border-bottom:0}"
    ".row span:first-child{color:#777;white-space:nowrap}"
    ".row span:last-child{text-align:right;word-break:break-all}"
    "label{display:block;padding:9px 0;border-bottom:1px solid #eef0f3;color:#777}"
    "label:last-child{border-bottom:0}"
    "input,select{display:block;width:100%;margin-top:4px;padding:8px;border:1px solid "
    "#d5dae1;border-radius:4px;"
    "font:inherit;color:#222;background:#fff}"
    "input[type=checkbox]{display:inline;width:auto;margin:0 6px 0 0}"
    // Given a box, the engine lets Tab stop on a form's hidden fields, where nothing shows the focus.
    "input[type=hidden]{display:none}"
    "button{display:block;width:100%;margin:10px 0 0;padding:12px;border:0;border-radius:4px;font:inherit;"
    "font-size:17px}"
    ".confirm{background:#1f6fb2;color:#fff}"
    ".cancel{background:#fff;color:#555;border:1px solid #d5dae1}"
    ".failure{background:#fff;border-radius:6px;padding:24px 14px;text-align:center}"
    ".failure h1{color:#c0392b;font-size:19px;margin:0 0 8px}"
    "table{width:100%;border-collapse:collapse;background:#fff;font-size:13px}"
    "th,td{border:1px solid #e3e6ea;padding:7px 6px;text-align:center}"
    "th{background:#eaf2fa;color:#1f6fb2}"
    "article{background:#fff;border-radius:6px;padding:12px 14px}"
    "article h1{font-size:19px;margin:4px 0}"
    "article .byline{color:#999;font-size:12px;margin:0 0 10px}"
    "article img{display:block;max-width:100%;height:auto;margin:8px auto}"
    "figcaption{color:#999;font-size:12px;text-align:center}";

}  // namespace

// Replaces five ASCII characters byte by byte. Bytes of a multi-byte UTF-8 character are 0x80 or
// higher, so Chinese text passes through whole. Escape a text once: a second pass would replace
// the ampersands of the first, and the reader would see the entities.
std::string escapeHtml(std::string_view text) {
  std::string out;
  // This is a lower bound, since a replaced character takes four to six bytes in place of one.
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The title is escaped once here and used in both places; a caller hands it over as plain text.
std::string htmlPage(std::string_view title, std::string_view bodyHtml) {
  const std::string escaped = escapeHtml(title);
  std::string page =
      "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>" +
      escaped + "</title><style>" + kStyle + "</style></head><body><header>" + escaped + "</header><main>";
  page += bodyHtml;
  page += "</main></body></html>";
  return page;
}

std::string htmlRow(std::string_view caption, std::string_view value) {
  return "<div class=\"row\"><span>" + escapeHtml(caption) + "</span><span>" + escapeHtml(value) +
         "</span></div>";
}

std::string htmlCard(std::string_view innerHtml) {
  return "<div class=\"card\">" + std::string(innerHtml) + "</div>";
}

// Both values stand between double quotes, so the quote replacement in escapeHtml is what keeps a
// value from ending its attribute early.
std::string htmlHidden(std::string_view name, std::string_view value) {
  return "<input type=\"hidden\" name=\"" + escapeHtml(name) + "\" value=\"" + escapeHtml(value) + "\">";
}

std::string htmlField(std::string_view caption, std::string_view name, std::string_view attributes) {
  return "<label>" + escapeHtml(caption) + "<input name=\"" + escapeHtml(name) + "\" " +
         std::string(attributes) + "></label>";
}

// The two buttons share one name, and a browser sends the value of the button pressed. Confirm
// comes first in the markup because a browser takes the first submit button when Enter is pressed
// in a field.
std::string htmlForm(std::string_view action, std::string_view innerHtml, std::string_view confirmText) {
  return "<form method=\"post\" action=\"" + escapeHtml(action) + "\">" + std::string(innerHtml) +
         "<button class=\"confirm\" type=\"submit\" name=\"action\" value=\"confirm\">" +
         escapeHtml(confirmText) +
         "</button><button class=\"cancel\" type=\"submit\" name=\"action\" value=\"cancel\" "
         "formnovalidate>取消</button></form>";
}

// The result page uses this block for successes too, so a change to its look shows there as well.
std::string htmlFailure(std::string_view heading, std::string_view text) {
  return "<div class=\"failure\"><h1>" + escapeHtml(heading) + "</h1><p>" + escapeHtml(text) + "</p></div>";
}

// Cells are texts, so markup in a cell would be shown literally. Rows are not padded to the
// headings: a row needs as many cells as there are headings to fill the table.
std::string htmlTable(std::initializer_list<std::string_view> headings,
                      const std::vector<std::vector<std::string>>& rows) {
  std::string out = "<table><tr>";
  for (const auto heading : headings) out += "<th>" + escapeHtml(heading) + "</th>";
  out += "</tr>";
  for (const auto& row : rows) {
    out += "<tr>";
    for (const auto& cell : row) out += "<td>" + escapeHtml(cell) + "</td>";
    out += "</tr>";
  }
  out += "</table>";
  return out;
}

}  // namespace standin
