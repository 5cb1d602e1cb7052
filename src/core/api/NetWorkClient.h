#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/HTTPClientDelegate.h"
#include "platform/base/Json.h"
#include "platform/net/HttpSession.h"

// The one way to the platform's API: builds, signs and sends GET requests, routes the answers.
// Screens call requestGetWithParameters, which waits behind the shared token gate (NetworkManager).
class NetWorkClient : public std::enable_shared_from_this<NetWorkClient> {
 public:
  static constexpr const char* kAnswerContentType = "text/plain";

  // A client on the API base address of the build settings.
  static std::shared_ptr<NetWorkClient> create();
  ~NetWorkClient();

  void setDelegate(std::weak_ptr<HTTPClientDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<HTTPClientDelegate> delegate() const { return delegate_.lock(); }
  const std::shared_ptr<net::Task>& dataTask() const { return dataTask_; }

  // Queues the call behind the token gate and returns at once; the answer comes to the delegate.
  void requestGetWithParameters(const std::string& path, const Params& parameters);
  // The real send: completes, signs and sends the call. Returns the task of this send, or the previous
  // task when nothing was sent. A call answered "the token is no longer valid" goes back to the gate and
  // is sent once more (`isResend`) with the new token; a resend so answered reaches the delegate as a
  // refusal.
  std::shared_ptr<net::Task> requestGet_internalWithParameters(const std::string& path,
                                                               const Params& parameters,
                                                               bool isResend = false);
  // Stops the running task; a call still waiting for a token goes out all the same.
  void cancel();
  // The call waited for a token that did not come: the delegate hears the failure as if the call had
  // failed itself, so the screen's own failure handling runs.
  void failWaitingCall(const net::HttpError& error);
  // The call waited for a token that could not be asked for: the network is unreachable.
  void failWaitingCallUnreachable();

  static bool isTokenNeedUpdate();
  // The access token while it has not expired; one read of each store.
  static std::optional<std::string> currentToken();
  bool isNetworkEnabled() const;

  // The caller's parameters without empty values, plus "access_token" (unless this is the token
  // request or the token is stale), "nonce", "version", "sign_type" and "timestamp".
  static Params completedParameters(const Params& parameters);
  // Signing: adds nothing; returns path + "?" + encoded query + "&sign=" + signature.
  static std::string getparamUrl(const Params& parameters, const std::string& path);
  // "key=value" entries, numeric-aware sorted, joined by "&" (values as they are).
  static std::string sortWithDic(const Params& parameters);
  static std::string md5HexDigest(std::string_view text);
  static std::string retbitStringWithNum(int n);
  static int getRandomNumberTo(int from, int to);
  static std::string dateToString();

  // The order of the query entries: code points compared one by one, except that runs of decimal
  // digits at the same place compare by numeric value. Negative, zero or positive.
  static int numericCompare(std::string_view a, std::string_view b);

  // The session used for sends (tests read its time-out).
  const std::shared_ptr<net::HttpSession>& session() const { return session_; }

 private:
  NetWorkClient();
  void routeSuccess(const std::shared_ptr<net::Task>& task, const Json& answer, const std::string& path,
                    const Params& parameters, bool isResend);
  void routeFailure(const std::shared_ptr<net::Task>& task, const net::HttpError& error);

  std::weak_ptr<HTTPClientDelegate> delegate_;
  std::shared_ptr<net::Task> dataTask_;
  std::shared_ptr<net::HttpSession> session_;
};
