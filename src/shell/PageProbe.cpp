/*
 * Runs one connection at a time over a session made on the first start and kept for later ones.
 */
#include "shell/PageProbe.h"

void PageProbe::start(const std::string& address, std::function<void()> onResponse) {
  if (!session_) session_ = net::HttpSession::create();
  // conn_ holds a single task, so the old one is cancelled before its handle is overwritten.
  cancel();
  net::HttpRequest probe;
  probe.address = address;
  conn_ = session_->request(
      std::move(probe), net::AcceptPolicy::any(),
      [onResponse = std::move(onResponse)](const net::HttpResponse&, const Json&) { onResponse(); },
      [](const net::HttpError&, const net::HttpResponse*) {});
}

void PageProbe::cancel() {
  if (conn_) conn_->cancel();
  conn_.reset();
}
