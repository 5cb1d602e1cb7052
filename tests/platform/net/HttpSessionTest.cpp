/*
 * Drives an HTTP session against a server inside the same process and checks what the caller is
 * told: answer or error, texts, thread and moment. A test starts requests with handlers that write
 * into a shared Outcome, turns the main run loop until that Outcome is filled, and then reads it.
 * The server's routes run on threads of their own and leave what they saw in the fixture's members
 * or in locals of the test. The run loop and the clock belong to the whole process, so the fixture
 * puts them back after a test. Requests to the slow route stay unanswered until the server's gate
 * opens, which lets tests act while a request is in flight.
 */
#include "platform/net/HttpSession.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CookieJar.h"
#include "platform/net/LoopbackServer.h"
#include "support/HostileInput.h"

namespace net {
namespace {

using base::RunLoop;

constexpr double kWait = 10.0;  // real seconds any single wait may take before the test fails

// What the handlers of one request saw.
struct Outcome {
  // Counts rather than flags: a handler that runs twice, or a success followed by a failure, shows
  // up as a sum above one.
  int successes = 0;
  int failures = 0;
  std::optional<HttpError> error;
  std::optional<HttpResponse> response;  // the answer, on success or attached to a failure
  // JSON null until a success handler assigns it; a failure leaves it alone.
  Json decoded;
  // A default id belongs to no thread, so comparing it with the current thread fails if no handler
  // ran.
  std::thread::id thread;

  bool done() const { return successes + failures > 0; }
};

// Makes the pair of handlers for one request. Both capture the shared pointer by value, so the
// Outcome outlives this object if a handler runs late, and copies of a Handlers report into the
// same Outcome.
struct Handlers {
  std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
  SuccessHandler success() {
    return [o = outcome](const HttpResponse& response, const Json& decoded) {
      ++o->successes;
      o->response = response;
      o->decoded = decoded;
      o->thread = std::this_thread::get_id();
    };
  }
  FailureHandler failure() {
    return [o = outcome](const HttpError& error, const HttpResponse* response) {
      ++o->failures;
      o->error = error;
      // The pointer is null when the failure came without an answer. The response is copied, so
      // the Outcome does not depend on how long the pointed-to object lives.
      if (response) o->response = *response;
      o->thread = std::this_thread::get_id();
    };
  }
};

// A port on loopback that nobody listens on.
int closedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, which asks the system to pick a free one.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  // Reads back the port the system picked; the socket never listens, so a connection to it is
  // refused.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  // The port is stored in network byte order and has to be turned round before it can go into an
  // address text.
  return ntohs(address.sin_port);
}

// Gives the tests a server with a fixed set of routes, plus the members in which those routes
// record what arrived. A fresh fixture is built for each test, so counters and lists start empty.
class HttpSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    auto& s = server_.server();
    s.Get("/json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"error":0,"msg":"好"})", "text/plain");
    });
    // The number in the path becomes the status. The body is valid JSON of an accepted type, so
    // only the status can make such a request fail.
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content(R"({"error":1})", "text/plain");
    });
    // The query names the content type to answer with, so one route serves several type cases.
    s.Get("/typed", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(R"({"error":0})", req.get_param_value("type").c_str());
    });
    // Mixed case and a charset parameter: the type must still match a plain "text/plain" in the
    // policy.
    s.Get("/charset", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"error":0})", "Text/Plain; charset=utf-8");
    });
    // The type is acceptable but the body is not JSON, so a failure here comes from decoding.
    s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>not json</html>", "text/plain");
    });
    s.Get("/hostile", [](const httplib::Request& req, httplib::Response& res) {
      const auto values = support::hostileJsonValues();
      // The test passes an index into the same list, so both sides must get the values in the same
      // order.
      const auto& value = values.at(std::stoul(req.get_param_value("i")));
      res.set_content(support::withHostileValue(R"({"error":0})", value.text), "text/plain");
    });
    s.Get("/empty",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    // Sends back what the server understood of the request, so a test can check the wire form from
    // the decoded answer.
    s.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      Json answer{{"path", req.path},
                  {"x", req.get_param_value("x")},
                  {"y", req.get_param_value("y")},
                  {"method", req.method},
                  {"probe", req.get_header_value("X-Probe")},
                  {"injected", req.has_header("X-Injected")}};
      // The client's port identifies its connection: equal ports in successive requests mean the
      // connection was reused.
      remotePorts_.push_back(req.remote_port);
      res.set_content(answer.dump(), "text/plain");
    });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      server_.waitAtGate();
      res.set_content(R"({"error":0})", "text/plain");
      // Counted only after the gate has let the handler through, so a test can wait until held
      // requests have been answered.
      ++slowAnswered_;
    });
    s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/json");
    });
    s.Get("/together", [this](const httplib::Request& req, httplib::Response& res) {
      // Answers only once every request of the batch has arrived, so requests sent one after another
      // would all time out here.
      std::unique_lock lock(togetherMutex_);
      ++togetherArrived_;
      togetherChanged_.notify_all();
      // Waiting releases the mutex, so the other handlers can get in and count themselves. The
      // result is the condition's last value: the sixth arrival finds it true at once, while a
      // batch that never completes gives false after five seconds and is answered with 503.
      bool all = togetherChanged_.wait_for(lock, std::chrono::seconds(5),
                                           [this] { return togetherArrived_ >= kTogether; });
      res.status = all ? 200 : 503;
      res.set_content(Json{{"n", req.get_param_value("n")}}.dump(), "text/plain");
    });
    s.Post("/upload",
           [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
             // The first callback runs once at the start of a part, the second for each piece of
             // its content. A part may come in several pieces, hence the append to the last entry.
             // Returning true keeps the reading going.
             read(
                 [this](const httplib::MultipartFormData& part) {
                   uploadParts_.push_back(part);
                   return true;
                 },
                 [this](const char* data, size_t length) {
                   uploadParts_.back().content.append(data, length);
                   return true;
                 });
             uploadContentType_ = req.get_header_value("Content-Type");
             // An error field of -1 under status 200: the session must hand this over as a
             // success, since the meaning of the body is the caller's business.
             res.set_content(R"({"error":-1,"msg":"上传成功"})", "text/html");
           });
  }

  void TearDown() override {
    // Handlers still held at the gate occupy server threads; they are let go before the server
    // member is destroyed.
    server_.openGate();
    // Undoes the manual clock for the tests that follow, since the installed clock is shared by
    // the process.
    base::Clock::install(std::make_shared<base::RealClock>());
    RunLoop::main().reset();
  }

  // After this, timeouts are reached by advancing the run loop and not by waiting. It has to come
  // before the requests whose timeouts are to be measured.
  static void installManualClock() { base::Clock::install(std::make_shared<base::ManualClock>()); }

  // Turns the loop until either handler has run. It returns false after kWait, so a lost outcome
  // fails the test and does not hang it.
  bool runUntilDone(const Handlers& h) {
    return RunLoop::main().runUntil([&] { return h.outcome->done(); }, kWait);
  }

  // The batch size the /together route insists on; a test that sends fewer gets 503.
  static constexpr int kTogether = 6;
  LoopbackServer server_;
  std::vector<int> remotePorts_;
  // Atomic because server threads add to it while the main thread polls it.
  std::atomic<int> slowAnswered_{0};
  std::vector<httplib::MultipartFormData> uploadParts_;
  std::string uploadContentType_;
  // Guards togetherArrived_, which several server threads change at the same time.
  std::mutex togetherMutex_;
  std::condition_variable togetherChanged_;
  int togetherArrived_ = 0;
};

// The list is complete and not an addition to a default: under this policy even application/json
// is refused.
const AcceptPolicy kApiPolicy = AcceptPolicy::json({"text/plain"});

TEST_F(HttpSessionTest, GetDecodesJsonAnswerOnTheMainThread) {
  auto session = HttpSession::create(server_.address());
  Handlers h;
  auto task = session->get("/json", kApiPolicy, h.success(), h.failure());
  // The task counts as running as soon as the call returns, before the loop has turned once.
  EXPECT_TRUE(task->isRunning());

  ASSERT_TRUE(runUntilDone(h));
  EXPECT_EQ(h.outcome->successes, 1);
  EXPECT_EQ(h.outcome->failures, 0);
  EXPECT_EQ(h.outcome->decoded["msg"], "好");
  EXPECT_EQ(h.outcome->response->status, 200);
  // Header names are looked up in lower case, however the server spelled them.
  EXPECT_EQ(h.outcome->response->headers.at("content-type"), "text/plain");
  // The handler runs on the thread that turns the loop, although the answer was produced on
  // another one.
  EXPECT_EQ(h.outcome->thread, std::this_thread::get_id());
  EXPECT_FALSE(task->isRunning());
  EXPECT_EQ(session->runningCount(), 0u);
}

// Sessions that share a jar send what an answer set with their later requests; a session without one (the
// API's) never does, and a cleared jar sends nothing.
TEST_F(HttpSessionTest, CookiesGoOnlyFromTheSessionsThatShareAJarUntilItIsCleared) {
  // The list is filled on server threads and read by the test at the end.
  std::mutex broughtMutex;
  std::vector<std::string> brought;
  server_.server().Get("/session", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "sid=10086; Path=/");
    res.set_content("{}", "text/plain");
  });
  server_.server().Get("/cookies", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(broughtMutex);
    brought.push_back(req.get_header_value("Cookie"));
    res.set_content("{}", "text/plain");
  });
  // Waits for each request before returning, so the entries in the list follow the order of the
  // calls below.
  const auto fetch = [&](HttpSession& session, const std::string& path) {
    Handlers h;
    auto task = session.get(path, AcceptPolicy::any(), h.success(), h.failure());
    EXPECT_TRUE(runUntilDone(h)) << path;
  };
  auto jar = CookieJar::create();
  auto first = HttpSession::create(server_.address());
  auto second = HttpSession::create(server_.address());
  auto without = HttpSession::create(server_.address());
  first->setCookieJar(jar);
  second->setCookieJar(jar);

  // This session has no jar, so the cookie set by the answer is lost and the next visit brings an
  // empty header.
  fetch(*without, "/session");
  fetch(*without, "/cookies");
  fetch(*first, "/session");
  EXPECT_EQ(jar->cookies().size(), 1u);
  fetch(*without, "/cookies");
  fetch(*first, "/cookies");
  // The second session never asked for /session itself; it sends the cookie only because it shares
  // the jar.
  fetch(*second, "/cookies");
  jar->clear();
  EXPECT_TRUE(jar->cookies().empty());
  fetch(*second, "/cookies");
  std::lock_guard lock(broughtMutex);
  // One entry per visit to /cookies: the jarless session before and after the cookie was set, then
  // the first and the second session with it, then the second again after the jar was cleared.
  EXPECT_EQ(brought, (std::vector<std::string>{"", "", "sid=10086", "sid=10086", ""}));
}

TEST_F(HttpSessionTest, ResolvesRelativeAddressesAgainstTheBaseAndKeepsAbsoluteOnes) {
  struct Case {
    const char* base;
    const char* address;
    // No value means the address cannot be resolved into one that may be requested.
    std::optional<std::string> want;
  };
  // A leading slash replaces the base's path, while "x?y=1" is joined to "/api/" and gives
  // "/api/x?y=1". Percent escapes stay as written. A relative address without a base, and schemes
  // other than http and https, yield nothing.
  const Case cases[] = {
      {"http://h:81", "/app/services/v2?OPT=1&sign=AB", "http://h:81/app/services/v2?OPT=1&sign=AB"},
      {"https://h", "/a", "https://h/a"},
      {"http://h:81/api/", "x?y=1", "http://h:81/api/x?y=1"},
      {"http://h:81", "https://other.example/p?q=%E4%B8%AD", "https://other.example/p?q=%E4%B8%AD"},
      {"", "http://h/abs", "http://h/abs"},
      {"", "/relative/without/base", std::nullopt},
      {"http://h:81", "ftp://h/file", std::nullopt},
      {"http://h:81", "file:///etc/passwd", std::nullopt},
      {"http://h:81", "javascript:alert(1)", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HttpSession::create(c.base)->resolve(c.address), c.want) << c.base << " + " << c.address;
  }

  // And on the wire: the server sees the path and the decoded query of the relative address.
  auto session = HttpSession::create(server_.address());
  Handlers h;
  auto task = session->get("/echo?x=1&y=%E4%B8%AD%20a", kApiPolicy, h.success(), h.failure());
  // The task reports the resolved address with its escapes intact; only the server decodes
  // "%E4%B8%AD%20a" into the text checked below.
  EXPECT_EQ(task->address(), server_.address() + "/echo?x=1&y=%E4%B8%AD%20a");
  ASSERT_TRUE(runUntilDone(h));
  ASSERT_EQ(h.outcome->successes, 1) << h.outcome->error->detail;
  EXPECT_EQ(h.outcome->decoded["path"], "/echo");
  EXPECT_EQ(h.outcome->decoded["x"], "1");
  EXPECT_EQ(h.outcome->decoded["y"], "中 a");
}

TEST_F(HttpSessionTest, AbsoluteAddressIgnoresTheBase) {
  // Nothing answers at this base, so a success proves that it was not used.
  auto session = HttpSession::create("http://127.0.0.1:" + std::to_string(closedPort()));
  Handlers h;
  // The returned task is dropped at once: a request runs to its end without the caller holding on
  // to it.
  session->get(server_.address() + "/json", kApiPolicy, h.success(), h.failure());
  ASSERT_TRUE(runUntilDone(h));
  EXPECT_EQ(h.outcome->successes, 1);
}

TEST_F(HttpSessionTest, AcceptPolicyDecidesBetweenSuccessAndFailure) {
  struct Case {
    const char* path;
    const char* domain;  // nullptr: success
    int code;
    const char* description;
    int status;
  };
  // The first two rows succeed; the rest fail by status, by content type, or by an unreadable
  // body. The 302 row has no Location to follow, so it is judged like any other status outside the
  // accepted range. An empty body is unreadable JSON and not a null value.
  const Case cases[] = {
      {"/json", nullptr, 0, "", 200},
      {"/charset", nullptr, 0, "", 200},
      {"/status/500", kResponseErrorDomain, kBadServerResponse, "请求失败：500", 500},
      {"/status/404", kResponseErrorDomain, kBadServerResponse, "请求失败：404", 404},
      {"/status/302", kResponseErrorDomain, kBadServerResponse, "请求失败：302", 302},
      {"/typed?type=application/json", kResponseErrorDomain, kCannotDecodeContentData,
       "请求失败：不可接受的内容类型 (application/json)", 200},
      {"/typed?type=text/html", kResponseErrorDomain, kCannotDecodeContentData,
       "请求失败：不可接受的内容类型 (text/html)", 200},
      {"/text", kJsonErrorDomain, kJsonReadCorrupt, "未能读取数据，因为它的格式不正确。", 200},
      {"/empty", kJsonErrorDomain, kJsonReadCorrupt, "未能读取数据，因为它的格式不正确。", 200},
  };
  auto session = HttpSession::create(server_.address());
  for (const Case& c : cases) {
    Handlers h;
    session->get(c.path, kApiPolicy, h.success(), h.failure());
    ASSERT_TRUE(runUntilDone(h)) << c.path;
    const Outcome& o = *h.outcome;
    // Exactly one handler runs, and runs once.
    EXPECT_EQ(o.successes + o.failures, 1) << c.path;
    // A failure that comes from judging an answer still hands that answer over, so the caller can
    // look at status and body.
    ASSERT_TRUE(o.response) << c.path << " carries its answer";
    EXPECT_EQ(o.response->status, c.status) << c.path;
    if (!c.domain) {
      EXPECT_EQ(o.successes, 1) << c.path << ": " << (o.error ? o.error->localizedDescription : "");
      EXPECT_EQ(o.decoded["error"], 0) << c.path;
      continue;
    }
    ASSERT_EQ(o.failures, 1) << c.path;
    EXPECT_EQ(o.error->domain, c.domain) << c.path;
    EXPECT_EQ(o.error->code, c.code) << c.path;
    EXPECT_EQ(o.error->localizedDescription, c.description) << c.path;
  }
}

TEST_F(HttpSessionTest, AnAnswerWithAValueThatCannotBeHeldFailsAsUnreadableData) {
  auto session = HttpSession::create(server_.address());
  const auto values = support::hostileJsonValues();
  // The server picks the value by this index, so each round sends one value that the decoder has
  // to refuse.
  for (std::size_t i = 0; i < values.size(); ++i) {
    Handlers h;
    session->get("/hostile?i=" + std::to_string(i), kApiPolicy, h.success(), h.failure());
    ASSERT_TRUE(runUntilDone(h)) << values[i].name;
    ASSERT_EQ(h.outcome->failures, 1) << values[i].name;
    EXPECT_EQ(h.outcome->error->domain, kJsonErrorDomain) << values[i].name;
    EXPECT_EQ(h.outcome->error->code, kJsonReadCorrupt) << values[i].name;
  }
}

TEST_F(HttpSessionTest, WithoutDecodingAnyBodyAndTypeIsAccepted) {
  auto session = HttpSession::create(server_.address());
  Handlers h;
  // A default policy neither checks the type nor decodes: the same body that fails under the API
  // policy succeeds here, and the decoded value stays null.
  session->get("/text", AcceptPolicy{}, h.success(), h.failure());
  ASSERT_TRUE(runUntilDone(h));
  ASSERT_EQ(h.outcome->successes, 1);
  EXPECT_EQ(h.outcome->response->body, "<html>not json</html>");
  EXPECT_TRUE(h.outcome->decoded.is_null());
}

TEST_F(HttpSessionTest, TimeoutReportsRequestTimedOutText) {
  struct Case {
    std::optional<double> sessionTimeout;
    std::optional<double> requestTimeout;
    double quietUntil;  // nothing happens up to here
    double failedBy;
  };
  // With nothing set the limit is 30 seconds, a session may change it to 5, and a request's own 10
  // wins over the session's 5. Each row brackets its limit: still running shortly before, failed
  // shortly after.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 29.9, 30.5},
      {5.0, std::nullopt, 4.9, 5.2},
      {5.0, 10.0, 9.9, 10.2},
  };
  installManualClock();
  for (const Case& c : cases) {
    auto session = HttpSession::create(server_.address());
    if (c.sessionTimeout) session->setTimeout(*c.sessionTimeout);
    HttpRequest request;
    request.address = "/slow";
    request.timeout = c.requestTimeout;
    Handlers h;
    // Requests of earlier rows may still be held at the gate, so this row waits for the count to
    // rise above what it was.
    int waitingBefore = server_.waitingAtGate();
    auto task = session->request(request, kApiPolicy, h.success(), h.failure());
    // This wait takes real time while the manual clock stands still. The request must be at the
    // server first, so that the timeout concerns a missing answer and not a connection still being
    // made.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server_.waitingAtGate() > waitingBefore; }, kWait));

    RunLoop::main().advance(c.quietUntil);
    EXPECT_FALSE(h.outcome->done()) << c.quietUntil;
    EXPECT_TRUE(task->isRunning());
    // Advancing is relative to the present moment: in the second row this adds 0.3 seconds to the
    // 4.9 already passed.
    RunLoop::main().advance(c.failedBy - c.quietUntil);
    ASSERT_EQ(h.outcome->failures, 1) << c.failedBy;
    EXPECT_EQ(h.outcome->successes, 0);
    EXPECT_EQ(h.outcome->error->localizedDescription, "请求超时。");
    EXPECT_EQ(h.outcome->error->domain, kUrlErrorDomain);
    EXPECT_EQ(h.outcome->error->code, kTimedOut);
    EXPECT_TRUE(h.outcome->error->isTimedOut());
    // No answer arrived, so none is attached to the error.
    EXPECT_FALSE(h.outcome->response);
    EXPECT_FALSE(task->isRunning());
  }
}

TEST_F(HttpSessionTest, CancelEndsInFailureOnceAfterCancelReturns) {
  auto session = HttpSession::create(server_.address());
  std::vector<Handlers> handlers(2);
  // Cancels once straight after the start and once while the server is holding the request; both
  // must end alike.
  for (bool reachedServer : {false, true}) {
    Handlers& h = handlers[reachedServer];
    int waitingBefore = server_.waitingAtGate();
    auto task = session->get("/slow", kApiPolicy, h.success(), h.failure());
    if (reachedServer) {
      ASSERT_TRUE(RunLoop::main().runUntil([&] { return server_.waitingAtGate() > waitingBefore; }, kWait));
    }
    task->cancel();
    EXPECT_FALSE(h.outcome->done()) << "not inside cancel()";
    EXPECT_FALSE(task->isRunning());
    // A second cancel must not produce a second failure, which the count below would show.
    task->cancel();

    ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
    EXPECT_EQ(h.outcome->failures, 1) << reachedServer;
    EXPECT_EQ(h.outcome->successes, 0);
    EXPECT_EQ(h.outcome->error->code, kCancelled);
    EXPECT_EQ(h.outcome->error->localizedDescription, "已取消");
    EXPECT_TRUE(h.outcome->error->isCancelled());
    EXPECT_EQ(h.outcome->thread, std::this_thread::get_id());
  }

  // The server answering afterwards reaches nobody.
  server_.openGate();
  // The first request may or may not have got to the server before its cancel, so the answers are
  // compared with the gate's count and not with a fixed number.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return slowAnswered_ == server_.waitingAtGate(); }, kWait));
  // Gives a late answer its chance to reach a handler before the counts are checked again.
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  for (const Handlers& h : handlers) {
    EXPECT_EQ(h.outcome->failures, 1);
    EXPECT_EQ(h.outcome->successes, 0);
  }
}

TEST_F(HttpSessionTest, CancelAfterTheAnswerChangesNothing) {
  auto session = HttpSession::create(server_.address());
  Handlers h;
  auto task = session->get("/json", kApiPolicy, h.success(), h.failure());
  ASSERT_TRUE(runUntilDone(h));
  task->cancel();
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_EQ(h.outcome->successes, 1);
  EXPECT_EQ(h.outcome->failures, 0);
}

TEST_F(HttpSessionTest, HandlerMayCancelAnotherFinishedRequestWithoutTurningItIntoACancellation) {
  auto session = HttpSession::create(server_.address());
  Handlers first, second;
  // Captured by reference, because the first handler is made before the second request exists.
  std::shared_ptr<Task> other;
  session->get(
      "/json", kApiPolicy,
      [&](const HttpResponse& r, const Json& j) {
        // Still null if the handler runs before the second request has been started.
        if (other) other->cancel();
        // Makes a new handler over the same Outcome, so the wrapped call is counted as usual.
        first.success()(r, j);
      },
      first.failure());
  other = session->get("/json", kApiPolicy, second.success(), second.failure());
  ASSERT_TRUE(
      RunLoop::main().runUntil([&] { return first.outcome->done() && second.outcome->done(); }, kWait));
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_EQ(first.outcome->successes, 1);
  // Either it had finished already and keeps its answer, or it was still running and was cancelled;
  // never both.
  EXPECT_EQ(second.outcome->successes + second.outcome->failures, 1);
}

TEST_F(HttpSessionTest, ConnectionRefusedReportsCannotConnect) {
  // The port was free a moment ago and has no listener, so the system refuses the connection.
  auto session = HttpSession::create("http://127.0.0.1:" + std::to_string(closedPort()));
  Handlers h;
  session->get("/json", kApiPolicy, h.success(), h.failure());
  ASSERT_TRUE(runUntilDone(h));
  ASSERT_EQ(h.outcome->failures, 1);
  EXPECT_EQ(h.outcome->error->domain, kUrlErrorDomain);
  EXPECT_EQ(h.outcome->error->code, kCannotConnect);
  EXPECT_EQ(h.outcome->error->localizedDescription, "未能连接到服务器。");
  // The system's own word, which tells a refusal from a missing route.
  EXPECT_EQ(h.outcome->error->systemError, ECONNREFUSED);
  EXPECT_FALSE(h.outcome->response);
}

// A request started before a long wait away from the loop is written at once, but what comes of it is
// told on the loop: one answered, one whose connection is refused.
TEST_F(HttpSessionTest, StartedRequestsAreSentWithoutTheLoopAndTheirOutcomesToldOnIt) {
  struct Case {
    const char* name;
    bool serverListens;
  };
  for (const Case& c : {Case{"answered", true}, Case{"refused", false}}) {
    // The gate's count goes on from earlier requests, so the wait below asks for one more than
    // this.
    const int arrivedBefore = server_.waitingAtGate();
    auto session = HttpSession::create(c.serverListens ? server_.address()
                                                       : "http://127.0.0.1:" + std::to_string(closedPort()));
    Handlers h;
    session->get("/slow", kApiPolicy, h.success(), h.failure());
    // Pushes the request out without turning the loop; otherwise the wait for its arrival would
    // block this thread with nothing sent.
    HttpSession::sendStartedRequests();
    if (c.serverListens) {
      EXPECT_TRUE(server_.waitForArrivals(arrivedBefore + 1, std::chrono::seconds(10))) << c.name;
      server_.openGate();
    }
    // Even with the request at the server, or the connection refused, no handler runs until the
    // loop turns.
    EXPECT_FALSE(h.outcome->done()) << c.name;
    ASSERT_TRUE(runUntilDone(h)) << c.name;
    // Keeps turning after the first outcome, so that a second one would show in the counts.
    ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
    EXPECT_EQ(h.outcome->successes, c.serverListens ? 1 : 0) << c.name;
    EXPECT_EQ(h.outcome->failures, c.serverListens ? 0 : 1) << c.name;
    if (!c.serverListens) {
      EXPECT_EQ(h.outcome->error->code, kCannotConnect) << c.name;
    }
    EXPECT_EQ(h.outcome->thread, std::this_thread::get_id()) << c.name;
  }
}

TEST_F(HttpSessionTest, UnsupportedAddressFailsLaterNotInsideTheCall) {
  auto session = HttpSession::create(server_.address());
  Handlers h;
  auto task = session->get("ftp://127.0.0.1/x", kApiPolicy, h.success(), h.failure());
  // The failure is known at once but told later, so a caller can store the task before its handler
  // runs.
  EXPECT_FALSE(h.outcome->done());
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  ASSERT_EQ(h.outcome->failures, 1);
  EXPECT_EQ(h.outcome->error->code, kUnsupportedUrl);
}

TEST_F(HttpSessionTest, MultipartPostSendsFieldsInOrderThenTheFile) {
  auto session = HttpSession::create(server_.address());
  // The explicit length is needed because the data contains a zero byte, at which a plain C string
  // would end. The line break and dashes resemble the start of a part delimiter and must pass
  // through as content.
  const std::string jpeg("\xFF\xD8\xFF\xE0\0binary\r\n--\xFF\xD9", 16);
  Handlers h;
  session->postMultipart("/upload", {{"type", "1"}, {"userId", "42"}},
                         FilePart{"imgFile", "20240101120000.jpg", "image/jpeg", jpeg},
                         AcceptPolicy::json({"text/html"}), h.success(), h.failure());
  ASSERT_TRUE(runUntilDone(h));
  ASSERT_EQ(h.outcome->successes, 1) << h.outcome->error->localizedDescription;
  EXPECT_EQ(h.outcome->decoded["error"], -1);
  EXPECT_EQ(h.outcome->decoded["msg"], "上传成功");

  EXPECT_TRUE(uploadContentType_.starts_with("multipart/form-data; boundary=")) << uploadContentType_;
  // Two fields and the file. The comparison below goes by position, so the fields must arrive in
  // the order given and the file last.
  ASSERT_EQ(uploadParts_.size(), 3u);
  struct Want {
    const char* name;
    const char* fileName;
    const char* contentType;
    std::string content;
  };
  const Want wants[] = {
      {"type", "", "", "1"},
      {"userId", "", "", "42"},
      {"imgFile", "20240101120000.jpg", "image/jpeg", jpeg},
  };
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(uploadParts_[i].name, wants[i].name) << i;
    EXPECT_EQ(uploadParts_[i].filename, wants[i].fileName) << i;
    EXPECT_EQ(uploadParts_[i].content_type, wants[i].contentType) << i;
    EXPECT_EQ(uploadParts_[i].content, wants[i].content) << i;
  }
}

TEST_F(HttpSessionTest, ConcurrentRequestsAllComplete) {
  auto session = HttpSession::create(server_.address());
  // Each element is built on its own and so has its own Outcome; the requests do not share
  // counters.
  std::vector<Handlers> handlers(kTogether);
  for (int i = 0; i < kTogether; ++i) {
    session->get("/together?n=" + std::to_string(i), kApiPolicy, handlers[i].success(),
                 handlers[i].failure());
  }
  // All of them are running before any has been waited for.
  EXPECT_EQ(session->runningCount(), static_cast<size_t>(kTogether));
  ASSERT_TRUE(RunLoop::main().runUntil(
      [&] {
        return std::all_of(handlers.begin(), handlers.end(), [](auto& h) { return h.outcome->done(); });
      },
      kWait));
  for (int i = 0; i < kTogether; ++i) {
    // If the session had sent them one after another, the route would have answered 503 and this
    // would be a failure.
    ASSERT_EQ(handlers[i].outcome->successes, 1) << i;
    // Each answer repeats its request's number, so answers handed to the wrong handlers would be
    // noticed.
    EXPECT_EQ(handlers[i].outcome->decoded["n"], std::to_string(i));
  }
}

TEST_F(HttpSessionTest, SequentialRequestsReuseTheConnection) {
  auto session = HttpSession::create(server_.address());
  for (int i = 0; i < 3; ++i) {
    Handlers h;
    session->get("/echo", kApiPolicy, h.success(), h.failure());
    // Each request ends before the next begins, which leaves the connection free to be used again.
    ASSERT_TRUE(runUntilDone(h));
    ASSERT_EQ(h.outcome->successes, 1);
  }
  ASSERT_EQ(remotePorts_.size(), 3u);
  // A set drops duplicates: three equal ports leave one element, while a new connection would add
  // another.
  EXPECT_EQ(std::set<int>(remotePorts_.begin(), remotePorts_.end()).size(), 1u);
}

TEST_F(HttpSessionTest, RedirectsAreFollowedUnlessTheCallerJudgesEachHop) {
  auto session = HttpSession::create(server_.address());
  for (bool follow : {true, false}) {
    HttpRequest request;
    request.address = "/redirect";
    request.followRedirects = follow;
    Handlers h;
    // This policy accepts any status, so the unfollowed 302 below counts as a success, unlike
    // under the JSON policy.
    session->request(request, AcceptPolicy::any(), h.success(), h.failure());
    ASSERT_TRUE(runUntilDone(h));
    ASSERT_EQ(h.outcome->successes, 1) << follow;
    if (follow) {
      EXPECT_EQ(h.outcome->response->status, 200);
      // The response names the address that finally answered, not the one that was asked for.
      EXPECT_EQ(h.outcome->response->url, server_.address() + "/json");
      EXPECT_EQ(h.outcome->response->body, R"({"error":0,"msg":"好"})");
    } else {
      EXPECT_EQ(h.outcome->response->status, 302);
      EXPECT_EQ(h.outcome->response->headers["location"], "/json");
    }
  }
}

TEST_F(HttpSessionTest, AnAddressWithAUserOrPasswordIsNeverSentWhetherGivenOrMetInARedirect) {
  LoopbackServer other;
  // Counts requests of any path at the second server; it has to stay zero through the whole test.
  std::atomic<int> reached{0};
  other.server().Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++reached;
    res.set_content(R"({"error":0})", "text/plain");
  });
  server_.server().Get("/away", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", req.get_param_value("to"));
  });
  const std::string otherHost = "127.0.0.1:" + std::to_string(other.port());
  const std::string ownHost = "127.0.0.1:" + std::to_string(server_.port());
  auto session = HttpSession::create(server_.address());
  // Three forms: the session's own host and port placed before the @, an empty user with a
  // password, and a user alone. In each the real host is what follows the @, which is the second
  // server.
  for (const std::string& address :
       {"http://" + ownHost + "@" + otherHost + "/x", "http://:secret@" + otherHost + "/x",
        "http://user@" + otherHost + "/x"}) {
    for (bool redirected : {false, true}) {
      HttpRequest request;
      // Redirected, the session first asks its own server, which names the address in Location;
      // the check must therefore also apply to each hop and not only to the address the caller
      // gave.
      request.address = redirected ? "/away?to=" + address : address;
      Handlers h;
      session->request(request, AcceptPolicy::any(), h.success(), h.failure());
      ASSERT_TRUE(runUntilDone(h)) << address;
      ASSERT_EQ(h.outcome->failures, 1) << address << (redirected ? " redirected" : "");
      EXPECT_EQ(h.outcome->error->code, kBadUrl) << address;
    }
  }
  EXPECT_EQ(reached, 0) << "the other host heard nothing";
}

TEST_F(HttpSessionTest, RequestSendsCallerFieldsButNoSmuggledLines) {
  auto session = HttpSession::create(server_.address());
  HttpRequest request;
  request.address = "/echo";
  // A line break inside a value or a name would end the header line and start a new one, here
  // X-Injected. The ordinary X-Probe must still go through.
  request.headers = {{"X-Probe", "1"}, {"X-Other", "a\r\nX-Injected: 1"}, {"X-Injected\r\n", "1"}};
  Handlers h;
  session->request(request, kApiPolicy, h.success(), h.failure());
  ASSERT_TRUE(runUntilDone(h));
  // The odd fields do not fail the request; they only must not show up at the server as a field of
  // their own.
  ASSERT_EQ(h.outcome->successes, 1);
  EXPECT_EQ(h.outcome->decoded["method"], "GET");
  EXPECT_EQ(h.outcome->decoded["probe"], "1");
  EXPECT_EQ(h.outcome->decoded["injected"], false);
}

TEST_F(HttpSessionTest, RunUntilIdleWaitsForRequestsInFlight) {
  auto session = HttpSession::create(server_.address());
  Handlers h;
  session->get("/json", kApiPolicy, h.success(), h.failure());
  // Idle means more than an empty queue: a request still waiting for its answer keeps the loop
  // from counting as idle.
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_EQ(h.outcome->successes, 1);
}

TEST_F(HttpSessionTest, CancelAllRunningEndsEverySessionsRequestsWithoutWaiting) {
  // Two sessions (as the API client and the image cache have), each with a request the server holds.
  auto api = HttpSession::create(server_.address());
  auto images = HttpSession::create(server_.address());
  std::vector<Handlers> handlers(2);
  api->get("/slow", kApiPolicy, handlers[0].success(), handlers[0].failure());
  images->get("/slow", AcceptPolicy::any(), handlers[1].success(), handlers[1].failure());
  // Both requests must be held by the server, so that the cancel meets them in flight and not
  // already finished.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server_.waitingAtGate() == 2; }, kWait));

  HttpSession::cancelAllRunning();
  // The counts drop within the call itself; the handlers are told afterwards, when the loop turns.
  EXPECT_EQ(api->runningCount() + images->runningCount(), 0u);
  // Idle at once although the server still holds both answers.
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  for (const Handlers& h : handlers) {
    EXPECT_EQ(h.outcome->failures, 1);
    ASSERT_TRUE(h.outcome->error);
    EXPECT_TRUE(h.outcome->error->isCancelled());
  }
  HttpSession::cancelAllRunning();  // nothing left: nothing happens
  EXPECT_TRUE(RunLoop::main().runUntilIdle(kWait));
}

TEST_F(HttpSessionTest, RunningRequestKeepsItsSessionAliveUntilItEnds) {
  auto session = HttpSession::create(server_.address());
  // Watches the session without keeping it alive.
  std::weak_ptr<HttpSession> weak = session;
  Handlers h;
  auto task = session->get("/json", kApiPolicy, h.success(), h.failure());
  session.reset();
  // The caller's pointer is gone, so only the running request can be holding the session.
  EXPECT_FALSE(weak.expired());
  ASSERT_TRUE(runUntilDone(h));
  EXPECT_EQ(h.outcome->successes, 1);
  // The task is still in scope here, so holding a finished task does not keep its session alive.
  EXPECT_TRUE(weak.expired()) << "nothing holds the session once its requests ended";
}

}  // namespace
}  // namespace net
