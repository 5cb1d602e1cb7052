#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

// The application's name on the session bus, held as the desktop's applications hold theirs (GLib's
// GApplication): the first run that registers an id owns it, and a later run with the same id asks that
// one to come forward instead of starting a second. Toolkit types stay inside.
//
// A start may bring a link (the desktop hands it one). A start that is first, for whatever reason, keeps
// it to open itself; a later one hands it over with its request to come forward (GApplication's "Open"),
// and the owner hears onOpen instead of onActivate, so it comes forward there.
//
// clang-format off
//   session bus \ id           | nobody has it                  | another run has it
//   none (or refused)          | first, without a name: goes on | (cannot be seen) first, goes on
//   there                      | first: owns the id             | handedOver once the owner answered
//   there, owner silent        |                                | first, with `problem` said: goes on
//   there, held by a non-app   |                                | first, with `problem` said: goes on
//
//   the start's link \ id      | nobody has it                  | another run has it, and answers
//   none                       | first: opens none              | handedOver; the owner hears onActivate
//   one                        | first: the link stays its own  | handedOver; the owner hears onOpen, that link alone
// clang-format on
class SessionApplication {
 public:
  struct Claim {
    // Set for the run that goes on: holds the id (when there was a bus) until it is dropped.
    std::unique_ptr<SessionApplication> application;
    // Another run had the id and came forward at this run's request: this one ends.
    bool handedOver = false;
    // Why the id could not be used where there was a bus (the name refused, the owner did not answer);
    // empty otherwise. No bus is said by no one: the run is then alone as far as anyone can tell.
    std::string problem;
  };

  // `applicationId` must be a valid bus name of at least two elements ("org.qinglan.Qinglan").
  // `link` (empty: none) is handed over as it is: the caller bounds it first, and the owner again.
  static Claim claim(const std::string& applicationId, const std::string& link = {});
  ~SessionApplication();
  SessionApplication(const SessionApplication&) = delete;
  SessionApplication& operator=(const SessionApplication&) = delete;

  // Called on the main loop (GLib's default context) when a later start asks this run to come forward.
  void setOnActivate(std::function<void()> onActivate);
  // Called on the main loop when a later start hands over links with its request to come forward: what
  // the bus brought, which anyone on the session bus may send, so the callee bounds it.
  void setOnOpen(std::function<void(const std::vector<std::string>& links)> onOpen);

 private:
  struct Impl;
  explicit SessionApplication(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
