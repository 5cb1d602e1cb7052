#include "server-standin/StandinTestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace standintest {
namespace {

// libcurl calls this for each piece of the body as it arrives, hence the append. Returning a count
// other than the one handed over would abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

Reply perform(CURL* curl, const std::string& url, double timeoutSeconds) {
  Reply reply;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  // Set again for each transfer, since a reused handle would still point at the previous reply's
  // body.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A failed transfer is reported through code, not thrown; status stays 0 when no response came.
  reply.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  char* type = nullptr;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
  // The text belongs to the handle, so it is copied before the caller frees it; it is null when
  // the response names no type.
  if (type) reply.contentType = type;
  return reply;
}

// A whole response by its Content-Length: a server may keep the connection open after it.
bool isComplete(const std::string& received) {
  const size_t headEnd = received.find("\r\n\r\n");
  if (headEnd == std::string::npos) return false;
  const size_t field = received.find("Content-Length: ");
  // A match beyond the head is body text and does not count. Without the field a response is never
  // complete, and rawExchange reads on until the close or the time-out.
  if (field == std::string::npos || field > headEnd) return false;
  const size_t length = std::stoul(received.substr(field + 16));
  // The 4 is the blank line's "\r\n\r\n": with headEnd 50 and length 10, 64 bytes are needed.
  return received.size() >= headEnd + 4 + length;
}

}  // namespace

std::string encodeValue(const std::string& value, Encoding encoding) {
  if (encoding == Encoding::raw) return value;
  std::string out;
  for (const char ch : value) {
    // Where char is signed, a byte such as 0xE4 would be negative and print as "ffffffe4" instead
    // of "e4".
    const auto c = static_cast<unsigned char>(ch);
    char buffer[4];
    if (isUnreserved(c)) {
      out.push_back(ch);
    } else if (c == ' ' && encoding == Encoding::plusBlank) {
      out.push_back('+');
    } else {
      std::snprintf(buffer, sizeof buffer, encoding == Encoding::lowerHex ? "%%%02x" : "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

std::string md5Upper(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  std::string out;
  char buffer[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(buffer, sizeof buffer, "%02X", digest[i]);
    out += buffer;
  }
  return out;
}

std::string joinedEntries(const std::vector<Entry>& entries) {
  std::string out;
  for (const auto& [key, value] : entries) {
    if (!out.empty()) out += '&';
    out += key + "=" + value;
  }
  return out;
}

std::string signedQuery(const std::vector<Entry>& entries, const std::string& signingKey, Encoding encoding) {
  std::string out;
  for (const auto& [key, value] : entries) {
    out += key + "=" + encodeValue(value, encoding) + "&";
  }
  // The digest covers the unencoded values, so the chosen encoding changes the query's spelling
  // but not its sign.
  return out + "sign=" + md5Upper(joinedEntries(entries) + "&key=" + signingKey);
}

std::vector<Entry> completed(const std::map<std::string, std::string>& params) {
  std::vector<Entry> entries(params.begin(), params.end());
  // Nothing is replaced here: a "nonce" already in params would stand twice, and parseQuery
  // refuses repeated keys.
  entries.emplace_back("nonce", "QWERTY");
  entries.emplace_back("version", "v2");
  entries.emplace_back("sign_type", "MD5");
  entries.emplace_back("timestamp", "20240301120000");
  // Compares the joined text so that "=" takes part: "id2=5" comes before "id=5", where comparing
  // the pairs would put "id" first.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.first + "=" + a.second < b.first + "=" + b.second;
  });
  return entries;
}

Reply get(const std::string& url, double timeoutSeconds) {
  CURL* curl = curl_easy_init();
  Reply reply = perform(curl, url, timeoutSeconds);
  curl_easy_cleanup(curl);
  return reply;
}

std::vector<Reply> getInSequence(const std::vector<std::string>& urls) {
  CURL* curl = curl_easy_init();
  std::vector<Reply> replies;
  // A failed transfer does not end the loop, so replies[i] belongs to urls[i].
  for (const auto& url : urls) replies.push_back(perform(curl, url, 10));
  curl_easy_cleanup(curl);
  return replies;
}

Reply postMultipart(const std::string& url, const std::vector<Entry>& fields,
                    const std::vector<FilePart>& files) {
  CURL* curl = curl_easy_init();
  curl_mime* mime = curl_mime_init(curl);
  for (const auto& [name, value] : fields) {
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_name(part, name.c_str());
    curl_mime_data(part, value.data(), value.size());
  }
  for (const auto& file : files) {
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_name(part, file.name.c_str());
    // The file name makes this part a file upload, though its content comes from memory.
    curl_mime_filename(part, file.fileName.c_str());
    curl_mime_type(part, file.contentType.c_str());
    curl_mime_data(part, file.content.data(), file.content.size());
  }
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
  Reply reply = perform(curl, url, 10);
  // The handle only refers to the form, so it may be freed only after the transfer.
  curl_mime_free(mime);
  curl_easy_cleanup(curl);
  return reply;
}

std::string rawExchange(int port, const std::string& request, double timeoutSeconds) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string received;
  // MSG_NOSIGNAL turns a connection closed by the server into a failed send instead of a SIGPIPE
  // that ends the test process. If connecting or sending fails, the result is empty.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      // Waits in slices of 50 ms so that the deadline is checked even while nothing arrives.
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
      if (isComplete(received)) break;
    }
  }
  ::close(fd);
  return received;
}

int statusOf(const std::string& raw) {
  // The prefix takes 9 characters and the status code the next three, hence at least 12.
  if (!raw.starts_with("HTTP/1.1 ") || raw.size() < 12) return 0;
  return std::atoi(raw.substr(9, 3).c_str());
}

std::string headerOf(const std::string& raw, const std::string& name) {
  const std::string head = raw.substr(0, raw.find("\r\n\r\n"));
  // The leading line break keeps "Length" from matching inside "Content-Length".
  const std::size_t at = head.find("\r\n" + name + ": ");
  if (at == std::string::npos) return {};
  const std::size_t start = at + name.size() + 4;
  // The last header has no line break after it, as the head was cut there; the count is then
  // larger than what is left, and substr takes the rest.
  return head.substr(start, head.find("\r\n", start) - start);
}

std::string bodyOf(const std::string& raw) {
  const std::size_t end = raw.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : raw.substr(end + 4);
}

}  // namespace standintest
