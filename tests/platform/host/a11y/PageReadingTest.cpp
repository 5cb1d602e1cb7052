#include "platform/host/a11y/PageReading.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/host/a11y/PageBusTest.h"

namespace {

using host::PageReading;

const std::string kRoot = ":/org/a11y/webkit/accessible/reading";

class PageReadingTest : public support::PageBusTest {
 protected:
  // What reading the root of a page process publishing `kind` gives.
  std::optional<std::string> readKind(const std::string& kind) {
    const std::string name = startPage(kind);
    PageReading reading(bus_);
    std::optional<std::string> words;
    reading.read(name + kRoot, [&](const std::string& read, const std::string& document) {
      words = read;
      document_ = document;
    });
    EXPECT_TRUE(runUntil([&] { return words.has_value(); })) << "the reading never ended";
    EXPECT_FALSE(reading.isReading());
    return words;
  }

  std::string document_;  // the document the last reading met

  static std::size_t count(const std::string& words, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = words.find(piece); at != std::string::npos; at = words.find(piece, at + 1)) ++n;
    return n;
  }
};

struct Reads {
  const char* kind;
  const char* words;
  const char* document;  // the document's name, as the reading met it
};

void PrintTo(const Reads& c, std::ostream* out) {
  *out << c.kind;
}

class WhatAPageSays : public PageReadingTest, public ::testing::WithParamInterface<Reads> {};

TEST_P(WhatAPageSays, IsItsTreeInReadingOrder) {
  EXPECT_EQ(readKind(GetParam().kind), std::optional<std::string>(GetParam().words));
  EXPECT_EQ(document_, GetParam().document);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, WhatAPageSays,
    ::testing::Values(
        // Texts in order with their white space made one; a control by its name, its label not said twice,
        // nothing inside it (a pick list's options); a password field's characters never, an entry's words.
        Reads{"reading-form", "充值 充值 金额 60 元 选择银行 请选择银行 支付密码 备注 周末 到账 确认充值",
              "充值"},
        // Objects inside a text where they stand; a child the text does not place after it.
        Reads{"reading-inline", "投标金额 1000 元， 详情 可用 余额", ""},
        // Another connection's object not followed; one that does not answer passed over.
        Reads{"reading-strangers", "前 后", ""}),
    [](const auto& info) {
      std::string name = info.param.kind;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

TEST_F(PageReadingTest, ADeepTreeIsReadToItsBound) {
  const std::optional<std::string> words = readKind("reading-deep");
  ASSERT_TRUE(words.has_value());
  // The root, its pane and the levels down to the bound.
  EXPECT_EQ(count(*words, "层"), static_cast<std::size_t>(PageReading::kMostDepth - 1)) << *words;
}

TEST_F(PageReadingTest, AnObjectNamingItsAncestorAsAChildEndsAtTheDepthsBound) {
  const std::optional<std::string> words = readKind("reading-cycle");
  ASSERT_TRUE(words.has_value());
  // Every other level below the document, down to the bound.
  EXPECT_EQ(count(*words, "环"), static_cast<std::size_t>(PageReading::kMostDepth / 2 - 1)) << *words;
}

TEST_F(PageReadingTest, AWideTreeIsReadToTheObjectsBound) {
  const std::optional<std::string> words = readKind("reading-wide");
  ASSERT_TRUE(words.has_value());
  // The root, its pane and the document are objects too.
  EXPECT_EQ(count(*words, "叶"), PageReading::kMostObjects - 3);
}

TEST_F(PageReadingTest, LongTextsAreCutAtACharacterWithinTheirBounds) {
  const std::optional<std::string> words = readKind("reading-long");
  ASSERT_TRUE(words.has_value());
  EXPECT_LE(words->size(), PageReading::kMostWords);
  EXPECT_GT(words->size(), PageReading::kMostWords - 8);
  EXPECT_TRUE(g_utf8_validate(words->data(), static_cast<gssize>(words->size()), nullptr));
  // Each text cut to its own bound first (whole characters of three bytes): two of them fill the reading.
  EXPECT_EQ(count(*words, "金"), 2 * (PageReading::kMostPiece / 3));
  EXPECT_NE(words->back(), ' ');
}

TEST_F(PageReadingTest, ARootThatIsNotAnObjectsAddressEndsAtOnceWithNothingToSay) {
  PageReading reading(bus_);
  for (const char* plugId : {"", "no-colon", ":1.5"}) {
    std::optional<std::string> words;
    reading.read(plugId, [&](const std::string& read, const std::string&) { words = read; });
    EXPECT_EQ(words, std::optional<std::string>("")) << plugId;
  }
}

TEST_F(PageReadingTest, ANewReadingTakesThePlaceOfOneUnderWayAndADestroyedOneSaysNothing) {
  const std::string name = startPage("reading-form");
  int firstDone = 0;
  int goneDone = 0;
  std::optional<std::string> second;
  PageReading reading(bus_);
  reading.read(name + kRoot, [&](const std::string&, const std::string&) { ++firstDone; });
  reading.read(name + kRoot, [&](const std::string& words, const std::string&) { second = words; });
  auto going = std::make_unique<PageReading>(bus_);
  going->read(name + kRoot, [&](const std::string&, const std::string&) { ++goneDone; });
  going.reset();
  ASSERT_TRUE(runUntil([&] { return second.has_value(); }));
  EXPECT_EQ(second->rfind("充值 ", 0), 0u) << *second;
  // Let the loop run out what is queued: the cancelled calls' answers.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(firstDone, 0);
  EXPECT_EQ(goneDone, 0);
}

}  // namespace
