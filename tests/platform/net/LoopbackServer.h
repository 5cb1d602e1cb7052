#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// An HTTP server on 127.0.0.1 with an ephemeral port, serving from its own thread for one test.
// Handlers that must not answer yet wait on the gate, which the test (or the teardown) opens.
class LoopbackServer {
 public:
  LoopbackServer() {
    // Without it a reply written in two pieces waits for the client's delayed acknowledgement.
    server_.set_tcp_nodelay(true);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the listening loop has begun would be lost and leave the thread running.
    while (!server_.is_running()) std::this_thread::yield();
  }

  ~LoopbackServer() {
    openGate();
    server_.stop();
    thread_.join();
  }

  httplib::Server& server() { return server_; }
  int port() const { return port_; }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Called from handler threads: blocks until the gate opens, at most `limit`. Returns whether it opened.
  bool waitAtGate(std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    gateChanged_.notify_all();
    return gateChanged_.wait_for(lock, limit, [this] { return gateOpen_; });
  }

  int waitingAtGate() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

  // From the test's thread, without turning the main loop: whether `count` requests reached the gate
  // within `limit`.
  bool waitForArrivals(int count, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return gateChanged_.wait_for(lock, limit, [&] { return waiting_ >= count; });
  }

  void openGate() {
    {
      std::lock_guard lock(mutex_);
      gateOpen_ = true;
    }
    gateChanged_.notify_all();
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable gateChanged_;
  bool gateOpen_ = false;
  int waiting_ = 0;
};
