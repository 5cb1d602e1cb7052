#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// An absolute address and its parts, as the platform's URL object gives them to screens. The text is
// kept as it was given, so `absoluteString` compares equal to what a page or a screen wrote.
class URL {
 public:
  // Nothing when the text is not an absolute address with a scheme.
  static std::optional<URL> URLWithString(const std::string& text);
  // A reference (absolute, or relative as a page's link or a Location field) resolved against `base`.
  static std::optional<URL> URLWithStringRelativeToURL(const std::string& text, const URL& base);

  const std::string& absoluteString() const { return text_; }
  // In lower case, since schemes ignore case.
  const std::string& scheme() const { return scheme_; }
  // As written in the address.
  const std::string& host() const { return host_; }
  // Nothing when the address names no port.
  std::optional<int> port() const { return port_; }
  // "/" is reported as "/"; an address without a path reports the empty text.
  const std::string& path() const { return path_; }
  const std::string& query() const { return query_; }
  bool hasFragment() const { return hasFragment_; }
  const std::string& fragment() const { return fragment_; }
  // The address without "#" and the fragment.
  std::string stringWithoutFragment() const;

  bool operator==(const URL& other) const { return text_ == other.text_; }

 private:
  std::string text_;
  std::string scheme_;
  std::string host_;
  std::optional<int> port_;
  std::string path_;
  std::string query_;
  std::string fragment_;
  bool hasFragment_ = false;
};

// A request for the web view: the address, how the shared cache may answer it, and how long the load
// may take.
class URLRequest {
 public:
  enum class CachePolicy {
    useProtocolCachePolicy,
    // Always asks the server; the answer still goes into the cache.
    reloadIgnoringLocalCacheData,
    returnCacheDataElseLoad,
    returnCacheDataDontLoad,
  };
  static constexpr double kDefaultTimeoutInterval = 60.0;

  URLRequest() = default;
  explicit URLRequest(URL url, CachePolicy policy = CachePolicy::useProtocolCachePolicy,
                      double timeoutInterval = kDefaultTimeoutInterval);
  static std::optional<URLRequest> requestWithURL(const std::string& address);
  static std::optional<URLRequest> requestWithURLCachePolicyTimeoutInterval(const std::string& address,
                                                                            CachePolicy policy,
                                                                            double timeoutInterval);

  const URL& url() const { return url_; }
  void setURL(URL url) { url_ = std::move(url); }
  CachePolicy cachePolicy() const { return cachePolicy_; }
  void setCachePolicy(CachePolicy policy) { cachePolicy_ = policy; }
  double timeoutInterval() const { return timeoutInterval_; }
  void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
  // The address of the top-level document this request belongs to: its own address for a page, the
  // page's address for a frame inside it.
  const URL& mainDocumentURL() const { return mainDocumentURL_ ? *mainDocumentURL_ : url_; }
  void setMainDocumentURL(URL url) { mainDocumentURL_ = std::move(url); }

  const std::string& httpMethod() const { return httpMethod_; }
  void setHTTPMethod(std::string method) { httpMethod_ = std::move(method); }
  const std::string& httpBody() const { return httpBody_; }
  void setHTTPBody(std::string body) { httpBody_ = std::move(body); }
  const std::vector<std::pair<std::string, std::string>>& allHTTPHeaderFields() const { return headers_; }
  void setValueForHTTPHeaderField(const std::string& value, const std::string& field);

 private:
  URL url_;
  std::optional<URL> mainDocumentURL_;
  CachePolicy cachePolicy_ = CachePolicy::useProtocolCachePolicy;
  double timeoutInterval_ = kDefaultTimeoutInterval;
  std::string httpMethod_ = "GET";
  std::string httpBody_;
  std::vector<std::pair<std::string, std::string>> headers_;
};

}  // namespace ui
