#pragma once

#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// A shared library opened when it is first needed, not by the loader at the program's start: a run that
// never needs it never loads it, and a run that will can begin the loading on a thread of its own so that
// it overlaps the rest of the start. Every function the caller uses is looked up at the load, so a library
// that is missing or lacks one is found out once, as a problem to show, never as a crash at a call.
//
// Its states, and what each call does in them:
//
// clang-format off
// | state                | startLoading()                       | wait()                                  |
// |----------------------|--------------------------------------|-----------------------------------------|
// | not started          | queues the load on the loader thread;| loads on the caller's thread; → ended   |
// |                      | → loading                            |                                         |
// | loading (a thread)   | nothing                              | waits for that load; → ended            |
// | ended: ready         | nothing                              | true at once; functions usable          |
// | ended: with a problem| nothing (never tried again)          | false at once; problem() says why       |
// clang-format on
class LateLibrary {
 public:
  // `soname` as the loader looks it up ("libcurl.so.4"); `functions` the names of everything used.
  LateLibrary(std::string soname, std::vector<std::string> functions);
  LateLibrary(const LateLibrary&) = delete;
  LateLibrary& operator=(const LateLibrary&) = delete;
  // Waits for a load still running on its thread.
  ~LateLibrary();

  // Begins the load on the loader thread and returns at once; nothing when it has begun already. Loads
  // begun together run one after the other on one thread, in the order begun: the loader takes its lock
  // for each anyway, and a thread each would only add their starts and their contention to the start's.
  void startLoading();
  // Whether the library and every function were found, loading it here when nobody began to.
  // Safe from any thread.
  bool wait();
  // Why not, once `wait()` said false: the loader's words, or the function missing.
  std::string problem();
  // `wait()`, with `say` told "`without`: why" when it is false (what the program goes on without).
  bool waitOrSay(void (*say)(std::string_view), std::string_view without);
  // Waits for every load begun by `startLoading` in the program: a program ends only after them, since a
  // load runs the constructors of the libraries it brings.
  static void waitForStarted();
  // The address of `functions[index]`, once `wait()` said true.
  void* function(std::size_t index);
  // The same, as the function's own type.
  template <typename Function>
  Function as(std::size_t index) {
    return reinterpret_cast<Function>(function(index));
  }

 private:
  struct Loaded {
    std::vector<void*> functions;
    std::string problem;
  };
  Loaded load() const;
  std::shared_future<Loaded> loaded();
  static std::mutex& startedMutex();
  static std::vector<std::shared_future<Loaded>>& started();

  const std::string soname_;
  const std::vector<std::string> names_;
  std::mutex mutex_;
  std::shared_future<Loaded> load_;
};

}  // namespace base
