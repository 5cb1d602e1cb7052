#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

namespace host {

// Keys go to the input method and the screen in the order they were typed, whatever the input method does.
//
// An input method may run the window's loop while it decides on a key (ibus waits so for its daemon's
// answer), and the keys typed meanwhile are delivered then, in the middle of the first: decided at once,
// the later key's answer would come before the earlier one's and typing would land out of order. So a key
// the input method is still deciding on holds the keys behind it; once it has answered (taken: committed,
// composed or dropped; or passed back to the screen) they go, in order, each decided in turn.
//
// clang-format off
// | state    | event                                   | what happens                                    |
// |----------|-----------------------------------------|-------------------------------------------------|
// | idle     | a key arrives                           | the input method decides on it → deciding       |
// | deciding | a key arrives                           | it is held → holding                            |
// | holding  | a key arrives                           | it is held behind the others                    |
// | deciding | the input method takes the key          | nothing reaches the screen → idle               |
// | deciding | the input method passes the key back    | the screen has it → idle                        |
// | holding  | the input method answers                | as above, then the first held key is decided on |
// |          |                                         | (→ deciding, held keys left behind it)          |
// | holding  | a held key's turn comes while the keys  | it goes to that holder undecided, and the next  |
// |          | are no longer the screen's (a Tab moved | held key's turn comes                           |
// |          | the focus into a live page)             |                                                 |
// clang-format on
//
// Where a key goes is decided as it is delivered, not as it was pressed: the keys typed right behind a Tab
// that moved the focus go where the focus went.
//
// The screen's handling of a key counts as part of its deciding: a key that arrives while the screen
// handles the one before is held too.
template <class Key>
class KeyHold {
 public:
  enum class State { idle, deciding, holding };
  enum class Answer { taken, passedBack };

  // `decide` is the input method's answer on a key (it may run the loop, so that further keys arrive
  // meanwhile); `route` gives a key passed back to the screen, and says whether the screen took it.
  // `elsewhere` gives a held key to whoever holds the keys instead of the screen now, and says whether
  // there was one.
  KeyHold(std::function<Answer(const Key&)> decide, std::function<bool(const Key&)> route,
          std::function<bool(const Key&)> elsewhere = {})
      : decide_(std::move(decide)), route_(std::move(route)), elsewhere_(std::move(elsewhere)) {}
  KeyHold(const KeyHold&) = delete;
  KeyHold& operator=(const KeyHold&) = delete;

  // A key the toolkit delivered. True when it is taken here (decided on, or held to be); false when it
  // was passed back and the screen left it, so the toolkit may give it elsewhere.
  bool arrive(Key key) {
    if (state() != State::idle) {
      held_.push_back(std::move(key));
      return true;
    }
    const bool taken = decideOn(key);
    releaseHeld();
    return taken;
  }

  State state() const {
    if (!held_.empty()) return State::holding;
    return deciding_ ? State::deciding : State::idle;
  }
  std::size_t heldCount() const { return held_.size(); }

 private:
  bool decideOn(const Key& key) {
    deciding_ = true;
    const bool taken = decide_(key) == Answer::taken || route_(key);
    deciding_ = false;
    return taken;
  }

  // The held keys, in order; keys that arrive while one is decided on join the end. The outermost call
  // does the work: one reached from inside a decision leaves it to the call below it.
  void releaseHeld() {
    if (releasing_) return;
    releasing_ = true;
    while (!held_.empty()) {
      Key next = std::move(held_.front());
      held_.pop_front();
      if (elsewhere_ && elsewhere_(next)) continue;
      // The toolkit was told a held key was taken: whether the screen took it is no one's to know.
      decideOn(next);
    }
    releasing_ = false;
  }

  std::function<Answer(const Key&)> decide_;
  std::function<bool(const Key&)> route_;
  std::function<bool(const Key&)> elsewhere_;
  std::deque<Key> held_;
  bool deciding_ = false;
  bool releasing_ = false;
};

}  // namespace host
