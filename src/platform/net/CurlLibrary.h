#pragma once

#include <curl/curl.h>

#include <string>

namespace net {

// Every libcurl function the client calls, named once: the table below and its loading follow this list.
// clang-format off
#define QINGLAN_CURL_FUNCTIONS(X)                                                                        \
  X(easy_cleanup) X(easy_getinfo) X(easy_init) X(easy_setopt) X(easy_strerror) X(free) X(global_init)  \
  X(mime_addpart) X(mime_data) X(mime_filename) X(mime_free) X(mime_init) X(mime_name) X(mime_type)    \
  X(multi_add_handle) X(multi_cleanup) X(multi_info_read) X(multi_init) X(multi_remove_handle)         \
  X(multi_setopt) X(multi_socket_action) X(multi_strerror) X(share_cleanup) X(share_init)             \
  X(share_setopt) X(slist_append) X(slist_free_all) X(url) X(url_cleanup) X(url_get) X(url_set)
// clang-format on

// libcurl's functions, `curl_` dropped from their names.
struct CurlFunctions {
#define QINGLAN_CURL_MEMBER(name) decltype(&curl_##name) name;
  QINGLAN_CURL_FUNCTIONS(QINGLAN_CURL_MEMBER)
#undef QINGLAN_CURL_MEMBER
};

// libcurl is opened when first needed, not at the program's start: it and the libraries it brings (TLS,
// Kerberos, LDAP, SSH, ...) are about a third of the loading, and a run begins it on a thread of its own
// at its start (`startLoadingCurl`) so that it overlaps the rest. Initialised once loaded. Null, said
// once in the log with the loader's words, when it cannot be had: every request then fails, no address
// is resolved, and an address that might carry credentials is taken as carrying them.
const CurlFunctions* curl();

// Begins the loading on a thread of its own and returns at once.
void startLoadingCurl();

}  // namespace net
