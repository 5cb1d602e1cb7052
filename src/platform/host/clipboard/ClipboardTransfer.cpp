/*
 * Steps one clipboard read from event to event: the connection calls the method for what happened
 * and does what the returned `Step` says. Bytes gather in `text_` as UTF-8 whichever encoding was
 * asked for, and `ended` turns them into the paste's text. Once the state is `ended`, every event
 * answers with the default step, `wait`, so a late one changes nothing.
 */
#include "platform/host/clipboard/ClipboardTransfer.h"

namespace host {

ClipboardTransfer::Step ClipboardTransfer::noText() {
  switch (state_) {
    case State::askedUtf8:
      state_ = State::askedLatin1;
      latin1_ = true;
      return {Step::Kind::askLatin1, ClipboardOutcome::failed, {}};
    case State::askedLatin1:
    case State::receiving:
      return ended(ClipboardOutcome::failed);
    case State::ended:
      break;
  }
  return {};
}

ClipboardTransfer::Step ClipboardTransfer::text() {
  if (state_ == State::askedUtf8 || state_ == State::askedLatin1) state_ = State::receiving;
  return {};
}

ClipboardTransfer::Step ClipboardTransfer::part(const char* bytes, std::size_t size) {
  if (state_ != State::receiving) return {};
  bool wanted = true;
  if (!latin1_) {
    wanted = text_.append(bytes, size);
  } else {
    // Latin-1 is the first 256 code points: each byte past ASCII is two bytes of UTF-8.
    std::string utf8;
    utf8.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else {
        // The top two bits go in the lead byte and the low six in the continuation: 0xE9 becomes
        // 0xC3 0xA9.
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    wanted = text_.append(utf8.data(), utf8.size());
  }
  // The counting bound came before the owner's end, so `reachedEnd` stays false and the count left
  // out is a floor.
  if (!wanted) return ended(ClipboardOutcome::text);
  return {};
}

ClipboardTransfer::Step ClipboardTransfer::end() {
  if (state_ != State::receiving) return {};
  return ended(ClipboardOutcome::text, true);
}

ClipboardTransfer::Step ClipboardTransfer::timeLimit() {
  return endedEarly(ClipboardOutcome::timedOut);
}

ClipboardTransfer::Step ClipboardTransfer::connectionLost() {
  return endedEarly(ClipboardOutcome::failed);
}

ClipboardTransfer::Step ClipboardTransfer::ended(ClipboardOutcome outcome, bool reachedEnd) {
  state_ = State::ended;
  Step step{Step::Kind::end, outcome, {}};
  if (outcome == ClipboardOutcome::text) step.text = text_.finish(reachedEnd);
  return step;
}

// A read cut short still brings its text where every character a paste keeps has come.
ClipboardTransfer::Step ClipboardTransfer::endedEarly(ClipboardOutcome otherwise) {
  if (state_ == State::ended) return {};
  // Full is set by a byte that was not kept, so the kept text is complete though the clipboard's
  // end was not seen.
  if (state_ == State::receiving && text_.isFull()) return ended(ClipboardOutcome::text);
  return ended(otherwise);
}

}  // namespace host
