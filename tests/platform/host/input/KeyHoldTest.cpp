#include "platform/host/input/KeyHold.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace host {
namespace {

using Hold = KeyHold<char>;

// An input method that may run the loop while it decides on a key, as ibus does while it waits for its
// daemon: what `during` holds for a key happens then (further keys arriving). It commits
// the keys in `commits` itself and passes every other key back to the screen.
struct HoldHarness {
  std::map<char, std::function<void(HoldHarness&)>> during;
  std::set<char> commits;
  bool screenTakes = true;
  std::string log;  // what the input method and the screen saw, in order
  std::vector<bool> arrivals;
  std::vector<Hold::State> states;
  // A key after which the keys are a page's, not the screen's (a Tab that moved the focus into it).
  char movesToPage = 0;
  bool pageHolds = false;
  Hold hold{[this](const char& key) { return decide(key); },
            [this](const char& key) {
              log += std::string("screen:") + key + " ";
              pageHolds = pageHolds || key == movesToPage;
              return screenTakes;
            },
            [this](const char& key) {
              if (pageHolds) log += std::string("page:") + key + " ";
              return pageHolds;
            }};

  Hold::Answer decide(char key) {
    log += std::string("im:") + key + " ";
    states.push_back(hold.state());
    if (auto it = during.find(key); it != during.end()) it->second(*this);
    if (commits.count(key)) {
      log += std::string("text:") + key + " ";
      return Hold::Answer::taken;
    }
    return Hold::Answer::passedBack;
  }
  void arrive(char key) { arrivals.push_back(hold.arrive(key)); }
};

struct HoldRow {
  const char* name;
  std::function<void(HoldHarness&)> play;
  std::string log;                  // what the input method and the screen saw
  std::vector<bool> arrivals;       // what each arrival told the toolkit, in the order they returned
  std::vector<Hold::State> states;  // the hold's state as each decision began
};

class KeyHoldRows : public ::testing::TestWithParam<HoldRow> {};

TEST_P(KeyHoldRows, EachStateAndEventDoesWhatTheTableSays) {
  const HoldRow& row = GetParam();
  HoldHarness harness;
  row.play(harness);
  EXPECT_EQ(harness.log, row.log);
  EXPECT_EQ(harness.arrivals, row.arrivals);
  EXPECT_EQ(harness.states, row.states);
  EXPECT_EQ(harness.hold.state(), Hold::State::idle) << "every key was decided on in the end";
  EXPECT_EQ(harness.hold.heldCount(), 0u);
}

using HoldState = Hold::State;

INSTANTIATE_TEST_SUITE_P(
    TheTable, KeyHoldRows,
    ::testing::Values(
        HoldRow{"IdleAKeyArrivesAndIsDecidedOn",
                [](HoldHarness& h) { h.arrive('1'); },
                "im:1 screen:1 ",
                {true},
                {HoldState::deciding}},
        HoldRow{"DecidingAKeyArrivesAndIsHeldUntilTheFirstIsAnswered",
                [](HoldHarness& h) {
                  h.during['1'] = [](HoldHarness& h) {
                    h.arrive('5');
                    h.states.push_back(h.hold.state());
                  };
                  h.arrive('1');
                },
                "im:1 screen:1 im:5 screen:5 ",
                {true, true},
                {HoldState::deciding, HoldState::holding, HoldState::deciding}},
        HoldRow{"HoldingAKeyArrivesAndIsHeldBehindTheOthers",
                [](HoldHarness& h) {
                  h.during['1'] = [](HoldHarness& h) {
                    h.arrive('5');
                    h.arrive('0');
                    h.states.push_back(h.hold.state());
                  };
                  h.arrive('1');
                },
                "im:1 screen:1 im:5 screen:5 im:0 screen:0 ",
                {true, true, true},
                {HoldState::deciding, HoldState::holding, HoldState::holding, HoldState::deciding}},
        HoldRow{"HoldingAKeysTurnComesWhileAPageHoldsTheKeysAndItGoesThereUndecided",
                [](HoldHarness& h) {
                  h.movesToPage = 'T';
                  h.during['T'] = [](HoldHarness& h) {
                    h.arrive('s');
                    h.arrive('3');
                  };
                  h.arrive('T');
                },
                "im:T screen:T page:s page:3 ",
                {true, true, true},
                {HoldState::deciding}},
        HoldRow{"DecidingTheInputMethodTakesTheKeyAndTheScreenSeesNothing",
                [](HoldHarness& h) {
                  h.commits = {'1'};
                  h.arrive('1');
                },
                "im:1 text:1 ",
                {true},
                {HoldState::deciding}},
        HoldRow{"DecidingTheInputMethodPassesTheKeyBackAndTheScreenLeavesIt",
                [](HoldHarness& h) {
                  h.screenTakes = false;
                  h.arrive('1');
                },
                "im:1 screen:1 ",
                {false},
                {HoldState::deciding}},
        HoldRow{"HoldingTheAnswerComesThenEachHeldKeyIsDecidedOnInTurn",
                [](HoldHarness& h) {
                  // The first digit committed, the later ones passed back; one arrives while a held one is
                  // decided on, and goes last.
                  h.commits = {'1', '0'};
                  h.during['1'] = [](HoldHarness& h) {
                    h.arrive('5');
                    h.arrive('0');
                  };
                  h.during['5'] = [](HoldHarness& h) { h.arrive('2'); };
                  h.arrive('1');
                },
                "im:1 text:1 im:5 screen:5 im:0 text:0 im:2 screen:2 ",
                {true, true, true, true},
                {HoldState::deciding, HoldState::holding, HoldState::holding, HoldState::deciding}}),
    [](const ::testing::TestParamInfo<HoldRow>& info) { return std::string(info.param.name); });

// Typing "1500" through an input method that runs the loop while it decides, each key delivered while the
// one before is decided on (as a fast typist's keys reach a busy window): the screen sees 1500.
TEST(KeyHoldTest, DigitsTypedWhileEachBeforeIsDecidedOnReachTheScreenAsTyped) {
  HoldHarness harness;
  const std::string typed = "1500";
  for (std::size_t i = 0; i + 1 < typed.size(); ++i) {
    const char next = typed[i + 1];
    harness.during[typed[i]] = [next, done = false](HoldHarness& h) mutable {
      // Each digit's decision lets the next one arrive, once (the zeros share a key).
      if (done) return;
      done = true;
      h.arrive(next);
    };
  }
  harness.arrive('1');
  std::string screen;
  for (std::size_t at = harness.log.find("screen:"); at != std::string::npos;
       at = harness.log.find("screen:", at + 1))
    screen += harness.log[at + 7];
  EXPECT_EQ(screen, typed);
}

}  // namespace
}  // namespace host
