#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpSession.h"

// The one-shot connection that a web screen sends to an https page it holds back: the session applies
// the platform's normal evaluation of the server certificate and follows redirects, and the page may
// load once an answer has come. A failure reports nothing.
class PageProbe {
 public:
  // Starts a connection to `address`, dropping any one still running; `onResponse` runs when an answer
  // arrives, its body unread.
  void start(const std::string& address, std::function<void()> onResponse);
  void cancel();
  bool isRunning() const { return conn_ && conn_->isRunning(); }

 private:
  std::shared_ptr<net::HttpSession> session_;
  std::shared_ptr<net::Task> conn_;
};
