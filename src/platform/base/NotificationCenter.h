#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Json.h"

namespace base {

struct Notification {
  std::string name;
  const void* sender = nullptr;
  std::any object;
  // Held by pointer so this header needs only the JSON library's declarations; never null.
  std::shared_ptr<const Json> info;

  // What the post carried; an empty value when it carried nothing.
  const Json& userInfo() const;
};

class NotificationCenter;

// Registration of one observer. Destroying the token or calling `remove` stops delivery at once, also
// from inside a callback of the same post; a default token observes nothing.
class Observer {
 public:
  Observer() = default;
  Observer(Observer&& other) noexcept = default;
  Observer& operator=(Observer&& other) noexcept;
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;
  ~Observer();

  void remove();
  bool isActive() const;

 private:
  friend class NotificationCenter;
  struct Entry;
  struct Registry;
  Observer(std::weak_ptr<Registry> registry, std::shared_ptr<Entry> entry)
      : registry_(std::move(registry)), entry_(std::move(entry)) {}
  std::weak_ptr<Registry> registry_;
  std::shared_ptr<Entry> entry_;
};

// Notifications by name between parts of the program that do not know each other. Delivery happens on
// the main loop's thread only; a post from another thread is handed to the main loop.
class NotificationCenter {
 public:
  using Callback = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& defaultCenter();
  // Forgets every observer (between tests); their tokens become inert, and deliveries handed over from
  // other threads before the reset are dropped.
  void reset();

  // `onlyFrom`, when set, limits delivery to posts whose sender is that object.
  [[nodiscard]] Observer observe(std::string name, Callback fn, const void* onlyFrom = nullptr);

  // On the main loop's thread: calls, in the order they registered, the observers of `name` registered
  // at the time of the post, before returning. From another thread: the same, later, on the main loop.
  void post(std::string name, const void* sender = nullptr, std::any object = {});
  void post(std::string name, const void* sender, std::any object, Json userInfo);

 private:
  std::shared_ptr<Observer::Registry> registry_;
};

}  // namespace base
