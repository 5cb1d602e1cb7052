/*
 * Checks ClipboardTransfer as a state machine, with no clipboard owner, connection or timer: each
 * thing that can happen to a transfer is a plain call that answers with a Step. For a table row, a
 * new transfer is first brought to its starting state through the same public calls, then gets one
 * event, and the new state and the Step are compared with the row. Two tests after the table look
 * at the text itself, as Latin-1 and as UTF-8.
 */
#include "platform/host/clipboard/ClipboardTransfer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace host {
namespace {

using State = ClipboardTransfer::State;
using Kind = ClipboardTransfer::Step::Kind;

// Where a row starts: the states of the table, and "receiving" with the kept text whole.
enum class From { askedUtf8, askedLatin1, receiving, receivingWhole, ended };
// Each is one call on the transfer; partPastTheCount is a part like `part`, only large enough to
// pass the counting bound.
enum class Event { noText, text, part, end, timeLimit, connectionLost, partPastTheCount };

// `outcome` counts only when `kind` is Kind::end, and `moreLeftOut` only when that outcome is
// `text`; other rows leave the defaults, which are not compared.
struct Row {
  const char* name;
  From from;
  Event event;
  State want;
  Kind kind;
  ClipboardOutcome outcome = ClipboardOutcome::failed;  // with Kind::end
  bool moreLeftOut = false;                             // with the outcome `text`
};

// Lets GoogleTest print a failing row by its name instead of its raw bytes. It stands in the
// namespace of Row because it is found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << row.name;
}

// Ten characters more than are kept, so the kept text is already complete and an interruption can
// still end in a text.
const std::string kWhole(ClipboardText::kMaxKept + 10, 'a');

// Reaches the state only through calls an owner's answers would cause, and drops their Steps. The
// "ab" given for From::receiving is the text the row with Event::end expects later, so the two
// must change together.
void bring(ClipboardTransfer& transfer, From from) {
  switch (from) {
    case From::askedUtf8:
      return;
    case From::askedLatin1:
      transfer.noText();
      return;
    case From::receiving:
      transfer.text();
      transfer.part("ab", 2);
      return;
    case From::receivingWhole:
      transfer.text();
      transfer.part(kWhole.data(), kWhole.size());
      return;
    case From::ended:
      transfer.text();
      transfer.end();
      return;
  }
}

// Passes on the Step of the one event, which is what the row is judged by.
ClipboardTransfer::Step happen(ClipboardTransfer& transfer, Event event) {
  switch (event) {
    case Event::noText:
      return transfer.noText();
    case Event::text:
      return transfer.text();
    case Event::part:
      return transfer.part("cd", 2);
    case Event::end:
      return transfer.end();
    case Event::timeLimit:
      return transfer.timeLimit();
    case Event::connectionLost:
      return transfer.connectionLost();
    case Event::partPastTheCount: {
      // With the "ab" received before, kMaxCounted + kMaxKept + 3 characters have come. The first
      // kMaxKept are kept, which leaves kMaxCounted + 3 to count, three past the bound, so this
      // one part ends the transfer.
      const std::string many(ClipboardText::kMaxCounted + ClipboardText::kMaxKept + 1, 'x');
      return transfer.part(many.data(), many.size());
    }
  }
  // Every Event returns above; this only gives the function a value on the path after the switch.
  return {};
}

class ClipboardTransferTable : public ::testing::TestWithParam<Row> {};

TEST_P(ClipboardTransferTable, TheEventDoesWhatItsRowSays) {
  const Row& row = GetParam();
  ClipboardTransfer transfer;
  bring(transfer, row.from);
  const auto step = happen(transfer, row.event);
  EXPECT_EQ(transfer.state(), row.want);
  // Asserted, not just expected, because the fields read below have a meaning only for the right
  // kind of Step.
  ASSERT_EQ(step.kind, row.kind);
  if (step.kind != Kind::end) return;
  EXPECT_EQ(step.outcome, row.outcome);
  if (step.outcome != ClipboardOutcome::text) return;
  EXPECT_EQ(step.text.moreLeftOut, row.moreLeftOut);
  // Only a text that came to its end is compared in full; the rows cut short by a limit, a lost
  // connection or the bound are judged by `moreLeftOut`.
  if (row.event == Event::end) {
    EXPECT_EQ(step.text.text, "ab");
  }
}

using O = ClipboardOutcome;
// The four states each meet the six plain events. The extra rows show what the kept text changes:
// at the time limit "ab" alone gives timedOut, while kWhole gives the text with moreLeftOut true.
// Row names hold spaces and commas, which test names may not, so the tests go by their index.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClipboardTransferTable,
    ::testing::Values(
        Row{"asked UTF-8, no text: asks for Latin-1", From::askedUtf8, Event::noText, State::askedLatin1,
            Kind::askLatin1},
        Row{"asked UTF-8, text: receives", From::askedUtf8, Event::text, State::receiving, Kind::wait},
        Row{"asked UTF-8, a part: ignored", From::askedUtf8, Event::part, State::askedUtf8, Kind::wait},
        Row{"asked UTF-8, the end: ignored", From::askedUtf8, Event::end, State::askedUtf8, Kind::wait},
        Row{"asked UTF-8, time limit: timed out", From::askedUtf8, Event::timeLimit, State::ended, Kind::end,
            O::timedOut},
        Row{"asked UTF-8, connection lost: failed", From::askedUtf8, Event::connectionLost, State::ended,
            Kind::end, O::failed},
        Row{"asked Latin-1, no text: failed", From::askedLatin1, Event::noText, State::ended, Kind::end,
            O::failed},
        Row{"asked Latin-1, text: receives", From::askedLatin1, Event::text, State::receiving, Kind::wait},
        Row{"asked Latin-1, a part: ignored", From::askedLatin1, Event::part, State::askedLatin1, Kind::wait},
        Row{"asked Latin-1, the end: ignored", From::askedLatin1, Event::end, State::askedLatin1, Kind::wait},
        Row{"asked Latin-1, time limit: timed out", From::askedLatin1, Event::timeLimit, State::ended,
            Kind::end, O::timedOut},
        Row{"asked Latin-1, connection lost: failed", From::askedLatin1, Event::connectionLost, State::ended,
            Kind::end, O::failed},
        Row{"receiving, a part of another kind: failed", From::receiving, Event::noText, State::ended,
            Kind::end, O::failed},
        Row{"receiving, text again: ignored", From::receiving, Event::text, State::receiving, Kind::wait},
        Row{"receiving, a part: kept", From::receiving, Event::part, State::receiving, Kind::wait},
        Row{"receiving, a part past the counting bound: the text", From::receiving, Event::partPastTheCount,
            State::ended, Kind::end, O::text, true},
        Row{"receiving, the end: the text", From::receiving, Event::end, State::ended, Kind::end, O::text,
            false},
        Row{"receiving, time limit: timed out", From::receiving, Event::timeLimit, State::ended, Kind::end,
            O::timedOut},
        Row{"receiving whole, time limit: the text", From::receivingWhole, Event::timeLimit, State::ended,
            Kind::end, O::text, true},
        Row{"receiving, connection lost: failed", From::receiving, Event::connectionLost, State::ended,
            Kind::end, O::failed},
        Row{"receiving whole, connection lost: the text", From::receivingWhole, Event::connectionLost,
            State::ended, Kind::end, O::text, true},
        Row{"ended, no text: nothing", From::ended, Event::noText, State::ended, Kind::wait},
        Row{"ended, text: nothing", From::ended, Event::text, State::ended, Kind::wait},
        Row{"ended, a part: nothing", From::ended, Event::part, State::ended, Kind::wait},
        Row{"ended, the end: nothing", From::ended, Event::end, State::ended, Kind::wait},
        Row{"ended, time limit: nothing", From::ended, Event::timeLimit, State::ended, Kind::wait},
        Row{"ended, connection lost: nothing", From::ended, Event::connectionLost, State::ended,
            Kind::wait}));

// An owner with no UTF-8 gives Latin-1, each byte a character of its own.
TEST(ClipboardTransfer, Latin1TextArrivesAsUtf8) {
  ClipboardTransfer transfer;
  // This refusal of UTF-8 is what makes the bytes below count as Latin-1.
  ASSERT_EQ(transfer.noText().kind, Kind::askLatin1);
  transfer.text();
  // Six bytes go in and eight come out: E9 becomes the two bytes C3 A9, and A5 becomes C2 A5.
  transfer.part("caf\xE9 \xA5", 6);
  const auto step = transfer.end();
  ASSERT_EQ(step.kind, Kind::end);
  EXPECT_EQ(step.text.text, "café ¥");
}

// A UTF-8 answer is taken as UTF-8, not widened again.
TEST(ClipboardTransfer, Utf8TextArrivesAsItIs) {
  ClipboardTransfer transfer;
  transfer.text();
  // The length is in bytes, three for each character. Taken as Latin-1, these six bytes would each
  // become a two-byte character, twelve bytes in all.
  transfer.part("青岚", 6);
  EXPECT_EQ(transfer.end().text.text, "青岚");
}

}  // namespace
}  // namespace host
