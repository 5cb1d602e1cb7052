/*
 * Keeps a layer's animatable values and a list of animations that are recorded and timed but move
 * nothing. Adding an animation with a finite duration sets a timer on the main run loop; that
 * timer, a removal or runAnimationsToEnd ends it and tells didStop. Timers hold the shared state
 * weakly and look their animation up by id, so one that fires after the layer is gone does
 * nothing.
 */
#include "platform/ui/views/Layer.h"

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/views/View.h"

namespace ui {

struct Layer::State {
  std::vector<Running> running;
  std::uint64_t nextId = 1;
  std::vector<std::uint64_t> ids;  // parallel to running

  // Stops the animation at `index`; `finished` tells its callback whether it ran to its end.
  void stop(std::size_t index, bool finished) {
    // Copied because the erase below destroys the animation, and called last because it may add or
    // remove animations, after which `index` no longer holds.
    auto callback = running[index].animation.didStop;
    if (finished && !running[index].animation.removedOnCompletion) {
      running[index].finished = true;
    } else {
      running.erase(running.begin() + static_cast<long>(index));
      ids.erase(ids.begin() + static_cast<long>(index));
    }
    if (callback) callback(finished);
  }
};

Layer::Layer() : state_(std::make_shared<State>()) {}

Layer::~Layer() = default;

void Layer::markViewDamaged() const {
  if (view_) view_->markDamaged();
}

void Layer::setValueForKeyPath(double value, const std::string& keyPath) {
  for (auto& [key, v] : values_) {
    if (key == keyPath) {
      if (v == value) return;
      markViewDamaged();
      v = value;
      markViewDamaged();
      return;
    }
  }
  markViewDamaged();
  values_.emplace_back(keyPath, value);
  markViewDamaged();
}

std::optional<double> Layer::valueForKeyPath(const std::string& keyPath) const {
  for (const auto& [key, v] : values_)
    if (key == keyPath) return v;
  return std::nullopt;
}

Layer::Transform Layer::transform() const {
  return {valueForKeyPath("transform.rotation").value_or(0), valueForKeyPath("transform.scale").value_or(1),
          valueForKeyPath("transform.translation.x").value_or(0),
          valueForKeyPath("transform.translation.y").value_or(0)};
}

void Layer::addAnimationForKey(LayerAnimation animation, const std::string& key) {
  removeAnimationForKey(key);
  double total = animation.totalDuration();
  std::uint64_t id = state_->nextId++;
  state_->running.push_back({key, std::move(animation), base::Clock::current().now(), false});
  state_->ids.push_back(id);
  if (std::isinf(total)) return;
  // The id names this one run where the key cannot: once the key is reused, the old id is gone and
  // the old timer leaves the new animation alone.
  base::RunLoop::main().after(total, [weak = std::weak_ptr<State>(state_), id] {
    auto state = weak.lock();
    if (!state) return;
    auto it = std::find(state->ids.begin(), state->ids.end(), id);
    if (it == state->ids.end()) return;
    std::size_t index = static_cast<std::size_t>(it - state->ids.begin());
    // A kept animation that runAnimationsToEnd has finished is still listed; without this check
    // its didStop would be called twice.
    if (!state->running[index].finished) state->stop(index, true);
  });
}

void Layer::removeAnimationForKey(const std::string& key) {
  for (std::size_t i = 0; i < state_->running.size(); ++i) {
    if (state_->running[i].key != key) continue;
    // A finished animation has already told its callback. `key` may refer into the entry erased
    // below, as when removeAllAnimations calls, so it must not be read after the erase.
    auto callback = state_->running[i].finished ? nullptr : state_->running[i].animation.didStop;
    state_->running.erase(state_->running.begin() + static_cast<long>(i));
    state_->ids.erase(state_->ids.begin() + static_cast<long>(i));
    if (callback) callback(false);
    return;
  }
}

void Layer::removeAllAnimations() {
  while (!state_->running.empty()) removeAnimationForKey(state_->running.front().key);
}

// The pointer leads into the running list, so adding or removing an animation can invalidate it.
const LayerAnimation* Layer::animationForKey(const std::string& key) const {
  for (const auto& r : state_->running)
    if (r.key == key) return &r.animation;
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& r : state_->running) keys.push_back(r.key);
  return keys;
}

const std::vector<Layer::Running>& Layer::animations() const {
  return state_->running;
}

void Layer::runAnimationsToEnd() {
  // Keeps the state alive through the loop even if a callback destroys the layer.
  auto keep = state_;
  std::size_t i = 0;
  while (i < keep->running.size()) {
    if (keep->running[i].finished) {
      ++i;
      continue;
    }
    std::size_t before = keep->running.size();
    keep->stop(i, true);
    if (keep->running.size() == before) ++i;
  }
}

}  // namespace ui
