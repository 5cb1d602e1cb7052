#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"

namespace standin {

// What the stand-in does with the next request of one code instead of its usual answer. Without `answer`
// the usual answer is computed and then altered by the other fields.
struct Canned {
  std::optional<Json> answer = std::nullopt;  // sent exactly as given (no "opt" is added)
  std::optional<int> status = std::nullopt;   // HTTP status
  std::optional<std::string> contentType = std::nullopt;
  std::optional<std::string> rawBody = std::nullopt;  // body text instead of the answer's JSON
  double delaySeconds = 0;                            // wait before answering; stop() ends the wait
  bool dropConnection = false;                        // close the connection without any answer
};

struct UploadedFile {
  std::string name;
  std::string fileName;
  std::string contentType;
  std::string content;
};

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string rawQuery;                       // as sent, still encoded
  std::map<std::string, std::string> params;  // decoded
  std::string opt;
  bool signatureValid = false;  // every signing check passed (API requests only)
  bool tokenValid = false;      // carried an access token this server accepted at that moment
  std::string rejection;        // why the request was refused; empty when it was served
  int status = 0;
  Json answer;       // the JSON answer chosen (null for raw bodies and dropped connections)
  std::string body;  // the body sent
  bool dropped = false;
  double time = 0;  // seconds since 1970 on the server's clock
  std::map<std::string, std::string>
      formFields;                   // multipart text fields, or the fields of a posted page form
  std::vector<UploadedFile> files;  // multipart file parts
  std::string cookie;               // the request's "Cookie" header as sent; empty without one
};

// The loopback stand-in of the platform's server. It checks every API request as the client must build
// it (encoding, order, signature, token), answers each request code from JSON fixtures and records what
// it saw, so tests assert on the requests a client really sent. Runs on its own threads; start() and
// stop() belong to the owner, every other member may be called from any thread.
class Server {
 public:
  static constexpr const char* kApiPath = "/app/services/v2";
  static constexpr const char* kUploadPath = "/app/uploadUserPhoto";
  // The partner's pages under kPagePrefix, the information pages and the result address answer HTML
  // pages titled by their step (see PartnerPages); a money step's form posts back to its own path. With
  // "result=CODE" a page ends its flow at once: it redirects to kResultPath with "code=CODE&msg=..."
  // ("msg" from the request, or a text for success or failure). "delay=SECONDS" holds the answer back
  // (at most 60; stop() ends the wait).
  static constexpr const char* kPagePrefix = "/front/";
  static constexpr const char* kResultPath = "/BaseController/phoneErrorInfo";
  // The sample images of resources/standin/images (PNG files with plain names) under this path, such as
  // the home page's banners.
  static constexpr const char* kImagePrefix = "/upload/images/";
  // An accepted avatar upload is kept (the last one of each user) and served as JPEG at this prefix
  // followed by the escaped user id and ".jpg"; the user record ("1001", "1009") then names it.
  static constexpr const char* kAvatarPrefix = "/upload/head/";
  // Redemption codes as QR pictures: "?uuid=CODE" serves images/qr-CODE.png; a code of other than
  // letters, digits, "-" and "_" (or none) is refused.
  static constexpr const char* kCodeImagePath = "/images";
  static constexpr const char* kPageSuccessText = "操作成功";
  static constexpr const char* kPageFailureText = "操作失败";
  // A money step's page shown to a visit that brings no partner session starts one for the user its
  // address names, as the partner's site keeps its own session: this cookie, valued with the user id.
  static constexpr const char* kPartnerSessionCookie = "partner_session";

  struct Options {
    Options();
    int port = 0;  // 0: any free port
    std::string signingKey;
    std::string fieldKey;  // deciphers the amounts and ids in the money pages' addresses
    std::string partnerId;
    std::string appKey;
    std::string fixturesDir;
    double tokenLifetimeSeconds = 7200;
    // The server writes expiry times on its own wall clock, which is east of GMT like the platform's.
    int zoneOffsetSeconds = 8 * 3600;
    // Seconds since 1970, called on the server's threads; the system clock when empty.
    std::function<double()> now;
    // When set, a money step's page asked for without "result" ends its flow with this code, as if the
    // person had confirmed the step: for running the client without a web engine, where nobody fills in
    // the page. Information and article pages are still shown.
    std::string pagesFinishWith;
  };

  Server();
  explicit Server(Options options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1 and serves on a thread of its own; false when the port cannot be bound. Serves one
  // request per connection. A stopped server does not start again.
  bool start();
  // Ends waits of delayed answers, closes open connections and joins the server's threads.
  void stop();
  bool isRunning() const;
  int port() const;
  std::string baseAddress() const;  // "http://127.0.0.1:PORT"

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsWithOpt(const std::string& opt) const;
  void clearRequests();
  // True as soon as at least `count` requests are recorded; false after the time-out.
  bool waitForRequests(std::size_t count, double timeoutSeconds) const;

  // Queues a behaviour for the next request of the code (or of kUploadPath for the avatar upload) that
  // passes the signature check. Behaviours of one code are used in the order they were queued.
  void enqueue(const std::string& opt, Canned canned);
  void setFixture(const std::string& opt, Json fixture);
  void removeFixture(const std::string& opt);

  void revokeTokens();  // forget every token issued
  void expireTokens();  // every token issued so far has expired
  void setTokenLifetime(double seconds);
  // Accepts a token this server never issued, as if it had, for the given time from now.
  void acceptToken(const std::string& token, double lifetimeSeconds);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace standin
