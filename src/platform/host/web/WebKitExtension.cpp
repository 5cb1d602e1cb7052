// Runs inside the web engine's page process, which hears of every request before it goes: there a
// redirect's Location still holds the user and password the engine would otherwise take out and send as
// credentials to the host it names. It knows nothing of the client; it only cancels such requests and
// tells the engine why.
#include <webkit/webkit-web-process-extension.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/host/web/WebKitExtension.h"

namespace {

// Longer addresses are refused unread.
constexpr std::size_t kLongestAddress = 64 * 1024;

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeChar(char c) {
  return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Whether `address`, absolute or relative, names a user or password, read as leniently as the engine
// reads it: tabs and line breaks are dropped, a backslash counts as a slash, and any number of slashes
// may follow the scheme (even none). Any '@' in what could be the host part is refused: refusing too
// much only stops a page, too little sends the credentials.
bool carriesUserInfo(std::string_view address) {
  if (address.size() > kLongestAddress) return true;
  std::string text;
  text.reserve(address.size());
  for (const char c : address) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    text.push_back(c == '\\' ? '/' : c);
  }
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool hasScheme = false;
  if (i < text.size() && isAlpha(text[i])) {
    std::size_t end = i;
    while (end < text.size() && isSchemeChar(text[end])) ++end;
    if (end < text.size() && text[end] == ':') {
      hasScheme = true;
      i = end + 1;
    }
  }
  const std::size_t host = std::min(text.find_first_not_of('/', i), text.size());
  // A relative address names a host only after two slashes.
  if (!hasScheme && host - i < 2) return false;
  const std::size_t hostEnd = std::min(text.find_first_of("/?#", host), text.size());
  return text.find('@', host) < hostEnd;
}

// The extension of this page process, set as the process loads it.
WebKitWebProcessExtension* theExtension = nullptr;

// Told to the engine on the process's own channel, with the page's id: a page not yet shown (one moving
// into this process from another site) has no channel to its view yet.
void tellEngine(const char* name, GVariant* parameters) {
  webkit_web_process_extension_send_message_to_context(
      theExtension, webkit_user_message_new(name, parameters), nullptr, nullptr, nullptr);
}

void tellRefused(WebKitWebPage* page, bool inRedirect) {
  tellEngine(host::kRefusedCredentialsMessage,
             g_variant_new("(bt)", inRedirect, webkit_web_page_get_id(page)));
}

gboolean onSendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse* redirectedResponse,
                       gpointer) {
  if (redirectedResponse) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(redirectedResponse);
    const char* location = headers ? soup_message_headers_get_one(headers, "Location") : nullptr;
    if (location && carriesUserInfo(location)) {
      tellRefused(page, true);
      return TRUE;
    }
  }
  const char* uri = webkit_uri_request_get_uri(request);
  if (uri && carriesUserInfo(uri)) {
    tellRefused(page, redirectedResponse != nullptr);
    return TRUE;
  }
  return FALSE;
}

void onPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(onSendRequest), nullptr);
  // Before anything of the page can load, and for every page this process takes (a page that moves to
  // another site gets a new process and a new id): the engine shows and loads nothing of a page whose id
  // it has not heard here.
  tellEngine(host::kGuardReadyMessage,
             g_variant_new("(st)", host::kGuardBuild, webkit_web_page_get_id(page)));
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(
    WebKitWebProcessExtension* extension) {
  theExtension = extension;
  g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
}
