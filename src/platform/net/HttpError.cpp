#include "platform/net/HttpError.h"

#include <utility>

namespace net {

bool HttpError::isTimedOut() const {
  return domain == kUrlErrorDomain && code == kTimedOut;
}
bool HttpError::isCancelled() const {
  return domain == kUrlErrorDomain && code == kCancelled;
}
bool HttpError::isUnreachable() const {
  if (domain != kUrlErrorDomain) return false;
  return code == kCannotFindHost || code == kCannotConnect || code == kSecureConnectionFailed ||
         code == kServerCertificateUntrusted;
}

namespace HttpErrors {
namespace {

const char* transportDescription(int code) {
  switch (code) {
    case kCancelled:
      return "已取消";
    case kBadUrl:
      return "错误的URL";
    case kTimedOut:
      return kTimedOutDescription;
    case kUnsupportedUrl:
      return "不支持的URL";
    case kCannotFindHost:
      return "未能找到使用指定主机名的服务器。";
    case kCannotConnect:
      return "未能连接到服务器。";
    case kConnectionLost:
      return "网络连接已中断。";
    case kTooManyRedirects:
      return "重定向次数过多。";
    case kDataLengthExceedsMaximum:
      return "资源超过了最大大小。";
    case kSecureConnectionFailed:
      return "发生了SSL错误，无法建立与该服务器的安全连接。";
    case kServerCertificateUntrusted:
      return "此服务器的证书无效。";
    default:
      return "发生了未知错误。";
  }
}

}  // namespace

HttpError transport(int code, std::string detail) {
  return HttpError{kUrlErrorDomain, code, transportDescription(code), std::move(detail)};
}

HttpError timedOut() {
  return transport(kTimedOut);
}
HttpError cancelled() {
  return transport(kCancelled);
}

HttpError unacceptableStatus(int status) {
  return HttpError{kResponseErrorDomain, kBadServerResponse, "请求失败：" + std::to_string(status), {}};
}

HttpError unacceptableContentType(const std::string& contentType) {
  return HttpError{kResponseErrorDomain,
                   kCannotDecodeContentData,
                   "请求失败：不可接受的内容类型 (" + contentType + ")",
                   {}};
}

HttpError invalidJson(std::string detail) {
  return HttpError{kJsonErrorDomain, kJsonReadCorrupt, "未能读取数据，因为它的格式不正确。",
                   std::move(detail)};
}

}  // namespace HttpErrors
}  // namespace net
