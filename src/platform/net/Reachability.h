#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace net {

// Whether a host can be reached, kept current off the main loop: a worker thread resolves the host
// name and asks the kernel for a route to it (a UDP connect, no traffic sent), every few real seconds
// and on demand. `isReachable` only reads the last result, so asking before every send never blocks.
//
// Until the first check has answered, the host counts as reachable: a send made in that moment fails
// on its own if the network is really gone, whereas the opposite guess would refuse sends at launch
// for nothing.
class Reachability {
  struct State;

 public:
  static constexpr double kRefreshInterval = 5.0;

  static Reachability& shared();

  Reachability();
  ~Reachability();
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;

  // Watches `host` (a name or an address), replacing any earlier host; the first check starts now.
  // Neither this nor `stop` waits for a check in progress.
  void start(std::string host);
  void stop();
  // Checks again now instead of at the next interval.
  void refresh();
  bool isReachable() const;
  std::string host() const;

  // Tests decide the answer; nothing restores the measured one.
  void forceState(std::optional<bool> reachable);
  // Back to the state of a new object: stopped, nothing forced, reachable, observers kept.
  void reset();

  // Called on the main loop after the answer of `isReachable` has changed. Dropping the token ends
  // the observation.
  class Observation {
   public:
    Observation() = default;
    Observation(Observation&&) noexcept = default;
    Observation& operator=(Observation&& other) noexcept;
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation();

   private:
    friend class Reachability;
    Observation(std::weak_ptr<State> state, int id) : state_(std::move(state)), id_(id) {}
    void end();
    std::weak_ptr<State> state_;
    int id_ = 0;
  };
  [[nodiscard]] Observation observe(std::function<void(bool reachable)> onChange);

  // The check itself, blocking: name resolution, then a route to any of the addresses.
  static bool check(const std::string& host);

 private:
  std::shared_ptr<State> state_;
};

}  // namespace net
