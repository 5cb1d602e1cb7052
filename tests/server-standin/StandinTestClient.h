#pragma once

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Json.h"

// The test side of the wire: a signer written apart from the stand-in's own checks, and plain libcurl and
// socket calls, so that what the stand-in accepts is judged by requests built by hand.
namespace standintest {

using Entry = std::pair<std::string, std::string>;

enum class Encoding {
  required,   // UTF-8, unreserved characters as they are, upper-case hex
  lowerHex,   // lower-case hex digits
  plusBlank,  // blanks as "+"
  raw,        // values as they are
};

std::string encodeValue(const std::string& value, Encoding encoding = Encoding::required);
std::string md5Upper(const std::string& text);

// "k=v&..." over the entries as given, values unencoded: the text the digest covers.
std::string joinedEntries(const std::vector<Entry>& entries);
// The address query for entries in exactly the given order, signed over that order.
std::string signedQuery(const std::vector<Entry>& entries, const std::string& signingKey,
                        Encoding encoding = Encoding::required);

// The parameters plus "nonce", "version", "sign_type" and "timestamp", in byte order of "key=value".
// Keys of these tests hold no digits, where byte order and the server's order could differ.
std::vector<Entry> completed(const std::map<std::string, std::string>& params);

struct Reply {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string contentType;
  std::string body;
  Json json() const { return Json::parse(body, nullptr, false); }
};

Reply get(const std::string& url, double timeoutSeconds = 10);
// One after the other on one handle, which reuses its connection where the server lets it.
std::vector<Reply> getInSequence(const std::vector<std::string>& urls);

struct FilePart {
  std::string name;
  std::string fileName;
  std::string contentType;
  std::string content;
};
Reply postMultipart(const std::string& url, const std::vector<Entry>& fields,
                    const std::vector<FilePart>& files);

// Sends `request` as it is on a new connection and returns what was read until one whole response has
// arrived, the server closes the connection or the time-out passes.
std::string rawExchange(int port, const std::string& request, double timeoutSeconds = 10);

// Parts of a raw response: the status code (0 when there is no status line), one header's value (empty
// when absent) and the body.
int statusOf(const std::string& raw);
std::string headerOf(const std::string& raw, const std::string& name);
std::string bodyOf(const std::string& raw);

}  // namespace standintest
