#pragma once

// Inside the window host only: GLib's types are in this header.
#include <gio/gio.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace host {

// A web page's accessible tree as its page process publishes it on the accessibility bus: a root with
// no parent, served by a connection of the sandboxed page process (its D-Bus proxy), waiting to be
// embedded where the page shows.
struct PageRoot {
  std::string plugId;        // "unique-name:/object/path", as an ATK socket embeds it
  std::string documentName;  // the name of the root's document (the page's title), may be empty
  bool operator==(const PageRoot&) const = default;
};

// Finds the roots of the pages this process shows. Only connections whose process descends from
// `ancestor` (as the bus daemon, not the peer, says) are asked, so another program of the user's cannot
// pose as a page; what they answer is bounded (names, introspection's size and nodes, the path's shape)
// before it is trusted.
//
// clang-format off
//   state \ event      | watch()                     | a root appears           | stop() / destroyed
//   -------------------+-----------------------------+--------------------------+-------------------------
//   idle               | watching: each root now,    | -                        | idle
//                      | not yet reported, reported  |                          |
//   watching           | the callback replaced       | reported once, then not  | idle, calls in flight
//                      |                             | again (a process swap    | cancelled, none reported
//                      |                             | brings a new root)       |
// clang-format on
//
// A root is looked for when a connection joins the bus and again on look() (a page loaded), a bounded
// number of times, since a page process registers its root some time after it joined.
class PageRootFinder {
 public:
  using Found = std::function<void(const PageRoot& root)>;

  // `bus`: a connection to the accessibility bus (not the session bus), kept while the finder lives.
  PageRootFinder(GDBusConnection* bus, pid_t ancestor);
  ~PageRootFinder();
  PageRootFinder(const PageRootFinder&) = delete;
  PageRootFinder& operator=(const PageRootFinder&) = delete;

  // `settled` runs each time no connection is left to look at (every one judged, its tries spent).
  void watch(Found found, std::function<void()> settled = {});
  void stop();
  // A page finished loading: its root may be there now.
  void look();
  // How many times a connection is asked before it is given up, and how far apart (tests shorten both).
  void setTries(int tries, unsigned intervalMs);
  // Roots already reported, by plug id.
  const std::set<std::string>& reported() const;

 private:
  struct Impl;
  // Shared with the bus's calls in flight, which may answer after the finder went.
  std::shared_ptr<Impl> impl_;
};

// The accessibility bus's address, asked of the session bus (org.a11y.Bus GetAddress); `done` gets a
// connection to it (the caller's reference), or null with no session bus or launcher. Asked without
// waiting.
void connectAccessibilityBus(GCancellable* cancellable, std::function<void(GDBusConnection* bus)> done);

}  // namespace host
