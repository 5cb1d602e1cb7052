/*
 * Lends GLib's default context to the main run loop: prepare gives its descriptors and timeout
 * before the wait, and dispatch takes the results back and runs what is ready, both working on one
 * shared state.
 */
#include "platform/host/window/GlibLoop.h"

#include <poll.h>

#include <glib.h>

#include <vector>

#include "platform/base/RunLoop.h"

namespace host {

namespace {

struct GlibState {
  GMainContext* context = nullptr;
  gint priority = 0;
  std::vector<GPollFD> fds;
};

GlibState& state() {
  static GlibState glib;
  return glib;
}

double prepare(std::vector<pollfd>& out) {
  auto& s = state();
  g_main_context_prepare(s.context, &s.priority);
  gint timeout = -1;
  s.fds.resize(16);
  for (;;) {
    const gint needed =
        g_main_context_query(s.context, s.priority, &timeout, s.fds.data(), static_cast<gint>(s.fds.size()));
    if (needed <= static_cast<gint>(s.fds.size())) {
      s.fds.resize(static_cast<std::size_t>(needed));
      break;
    }
    // The count needed may exceed the room: with 20 needed and 16 given, the list grows to 20 and
    // is queried again.
    s.fds.resize(static_cast<std::size_t>(needed));
  }
  for (const auto& fd : s.fds) out.push_back(pollfd{fd.fd, static_cast<short>(fd.events), 0});
  // Milliseconds become seconds, 250 giving 0.25; GLib's -1 means no timeout.
  return timeout < 0 ? -1.0 : timeout / 1000.0;
}

bool dispatch(std::vector<pollfd>& ready) {
  auto& s = state();
  // Results are matched by position, in the order prepare pushed them.
  for (std::size_t i = 0; i < s.fds.size() && i < ready.size(); ++i) {
    s.fds[i].revents = static_cast<gushort>(ready[i].revents);
  }
  if (g_main_context_check(s.context, s.priority, s.fds.data(), static_cast<gint>(s.fds.size()))) {
    g_main_context_dispatch(s.context);
  }
  // The toolkit's own work (frames, its sources) does not count as the application's: the window asks
  // for a frame itself when its input changes the screen.
  return false;
}

}  // namespace

void pollGlibWithMainRunLoop() {
  auto& s = state();
  // The context is acquired once and stays held after polling stops.
  if (!s.context) {
    s.context = g_main_context_default();
    g_main_context_acquire(s.context);
  }
  base::RunLoop::main().setForeignPoll(base::ForeignPoll{prepare, dispatch});
}

void stopPollingGlib() {
  base::RunLoop::main().setForeignPoll({});
}

}  // namespace host
