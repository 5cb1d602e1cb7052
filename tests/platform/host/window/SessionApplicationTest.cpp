
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/PrivateSessionBus.h"
#include "support/Skip.h"

namespace {

// Each side of a claim is a run of its own (a process holds one connection to the session bus), on a bus
// of the test's own.
class SessionApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!support::PrivateSessionBus::isInstalled())
      QINGLAN_SKIP_OR_FAIL_IN_CI("dbus-daemon is not installed (bash scripts/install-deps)");
    ASSERT_TRUE(bus_.start());
  }

  static std::unique_ptr<support::ChildProcess> probe(std::vector<std::string> args) {
    args.insert(args.begin(), QINGLAN_SESSION_APPLICATION_PROBE);
    return std::make_unique<support::ChildProcess>(std::move(args));
  }

  // A run that claims `id` (with `link`) and stays: once it has said how the claim went.
  static std::unique_ptr<support::ChildProcess> stayingClaim(const std::string& id,
                                                             const std::string& link = {}) {
    auto run = probe(link.empty() ? std::vector<std::string>{"claim", id}
                                  : std::vector<std::string>{"claim", id, link});
    EXPECT_TRUE(run->waitForText("first", 60)) << run->outputSoFar();
    return run;
  }

  support::PrivateSessionBus bus_;
};

constexpr const char* kReferrerLink = "zuvodozude://quendaldaiios$$ABC";

// One case a row of the header's tables: who has the id when a start with or without a link claims it.
TEST_F(SessionApplicationTest, AStartIsFirstOrHandsItsLinkOrItsRequestToTheOwner) {
  enum class Holder { nobody, application, otherName };
  struct Case {
    const char* row;
    Holder holder;
    std::string link;
    std::string startSays;   // the start's first line
    std::string ownerHears;  // what the run that had the id is told; empty: nothing
  };
  const std::string refused = "first, problem: ";
  const Case cases[] = {
      {"nobody has it", Holder::nobody, "", "first", ""},
      {"nobody has it, with a link", Holder::nobody, kReferrerLink, "first", ""},
      {"another run has it", Holder::application, "", "handed over", "activated"},
      {"another run has it, with a link", Holder::application, kReferrerLink, "handed over",
       std::string("opened 1\nlink ") + kReferrerLink + "\n"},
      {"a run that is no application has it", Holder::otherName, "", refused, ""},
      {"a run that is no application has it, with a link", Holder::otherName, kReferrerLink, refused, ""},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string id = "org.qinglan.Case" + std::to_string(++number);
    std::unique_ptr<support::ChildProcess> holder;
    if (c.holder == Holder::application) holder = stayingClaim(id);
    if (c.holder == Holder::otherName) {
      holder = probe({"hold-name", id});
      ASSERT_TRUE(holder->waitForText("held", 60)) << holder->outputSoFar();
    }
    auto start = probe(c.link.empty() ? std::vector<std::string>{"claim", id}
                                      : std::vector<std::string>{"claim", id, c.link});
    ASSERT_TRUE(start->waitForText("\n", 60)) << start->outputSoFar();
    EXPECT_EQ(start->outputSoFar().rfind(c.startSays, 0), 0u) << start->outputSoFar();
    if (c.startSays == "handed over") {
      EXPECT_EQ(start->waitForExit(60), 0) << start->outputSoFar();
      // The owner answered after it was told: what it heard is in its output by now, or on its way.
      EXPECT_TRUE(holder->waitForText(c.ownerHears, 60)) << holder->outputSoFar();
      const std::string other = c.link.empty() ? "opened" : "activated";
      EXPECT_EQ(holder->outputSoFar().find(other), std::string::npos) << holder->outputSoFar();
    } else {
      // A run that goes on is still running, and nothing reached whoever had the id.
      EXPECT_EQ(start->waitForExit(0), -1) << start->outputSoFar();
      if (holder) {
        EXPECT_EQ(holder->output(0), "held\n");
      }
    }
    if (c.holder == Holder::nobody) {
      // It owns the id: a later plain start hands over to it, and its own link never comes back to it.
      auto later = probe({"claim", id});
      EXPECT_TRUE(later->waitForText("handed over", 60)) << later->outputSoFar();
      EXPECT_TRUE(start->waitForText("activated", 60)) << start->outputSoFar();
      EXPECT_EQ(start->outputSoFar().find("opened"), std::string::npos) << start->outputSoFar();
    }
  }
}

// An owner that does not answer (stopped, hung) keeps a start no longer than the bus's time-out: the start
// says so and goes on, with its link its own, whichever it brought.
TEST_F(SessionApplicationTest, AStartThatTheOwnerDoesNotAnswerGoesOnWithItsProblemSaid) {
  auto owner = stayingClaim("org.qinglan.Silent");
  ASSERT_EQ(kill(owner->pid(), SIGSTOP), 0);
  // Both at once: each waits out the same time-out.
  auto plain = probe({"claim", "org.qinglan.Silent"});
  auto withLink = probe({"claim", "org.qinglan.Silent", kReferrerLink});
  for (auto* start : {plain.get(), withLink.get()}) {
    ASSERT_TRUE(start->waitForText("\n", 120)) << start->outputSoFar();
    EXPECT_EQ(start->outputSoFar().rfind("first, problem: ", 0), 0u) << start->outputSoFar();
    EXPECT_EQ(start->waitForExit(0), -1) << "it goes on";
  }
}

// Without a session bus there is no one to hand anything to, and no one to say so to: the run goes on.
TEST_F(SessionApplicationTest, WithoutABusAStartIsFirstAndSaysNoProblem) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qinglan-no-bus", 1);
  auto start = probe({"claim", "org.qinglan.Alone", kReferrerLink});
  ASSERT_TRUE(start->waitForText("\n", 60)) << start->outputSoFar();
  EXPECT_EQ(start->outputSoFar(), "first\n");
  EXPECT_EQ(start->waitForExit(0), -1) << "it goes on";
}

// The owner is told a link as the start sent it, whatever of it a file's address would read otherwise.
TEST_F(SessionApplicationTest, AHandedLinkReachesTheOwnerByteForByte) {
  auto owner = stayingClaim("org.qinglan.Links");
  const char* links[] = {
      "zuvodozude://quendaldaiiosQrCode$$0712345",
      "ZUVODOZUDE://quendaldaiios$$a%2Fb%20c",
      "zuvodozude://x/../y?z=1&w=%41#frag",
  };
  for (const char* link : links) {
    auto start = probe({"claim", "org.qinglan.Links", link});
    ASSERT_EQ(start->waitForExit(60), 0) << start->outputSoFar();
    EXPECT_TRUE(owner->waitForText(std::string("link ") + link + "\n", 60)) << "sent " << link << "; heard:\n"
                                                                            << owner->outputSoFar();
  }
}

}  // namespace
