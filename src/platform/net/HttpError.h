#pragma once

#include <string>

namespace net {

// Errors are reported as the phone platform reports them: a domain, a code and a localized description.
// Screens compare the description of a time-out with "请求超时。", so these texts are part of the
// interface.
struct HttpError {
  std::string domain;
  int code = 0;
  std::string localizedDescription;
  // The transport's own words, for logs; never shown to the user.
  std::string detail;
  // The system's error number of a connection that failed (ECONNREFUSED, EHOSTUNREACH); 0 when none.
  int systemError = 0;

  bool isTimedOut() const;
  bool isCancelled() const;
  // No answer could come: the host is unknown, the connection was refused or the secure connection
  // (its certificate included) was refused. A time-out, a lost connection or an unreadable answer is not.
  bool isUnreachable() const;
};

// The localized description of a time-out, which screens compare.
inline constexpr const char* kTimedOutDescription = "请求超时。";

// Transport failures: no answer, or an answer that could not be read.
inline constexpr const char* kUrlErrorDomain = "NSURLErrorDomain";
inline constexpr int kUnknown = -1;
inline constexpr int kCancelled = -999;
inline constexpr int kBadUrl = -1000;
inline constexpr int kTimedOut = -1001;
inline constexpr int kUnsupportedUrl = -1002;
inline constexpr int kCannotFindHost = -1003;
inline constexpr int kCannotConnect = -1004;
inline constexpr int kConnectionLost = -1005;
inline constexpr int kTooManyRedirects = -1007;
inline constexpr int kBadServerResponse = -1011;
inline constexpr int kCannotDecodeContentData = -1016;
inline constexpr int kDataLengthExceedsMaximum = -1103;
inline constexpr int kSecureConnectionFailed = -1200;
inline constexpr int kServerCertificateUntrusted = -1202;

// An answer arrived but the caller's accept policy refused it (status or content type).
inline constexpr const char* kResponseErrorDomain = "net.HttpResponse";
// An accepted answer whose body is not JSON.
inline constexpr const char* kJsonErrorDomain = "NSCocoaErrorDomain";
inline constexpr int kJsonReadCorrupt = 3840;

namespace HttpErrors {

HttpError transport(int code, std::string detail = {});
HttpError timedOut();
HttpError cancelled();
HttpError unacceptableStatus(int status);
HttpError unacceptableContentType(const std::string& contentType);
HttpError invalidJson(std::string detail);

}  // namespace HttpErrors

}  // namespace net
