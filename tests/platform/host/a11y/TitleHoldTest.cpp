/*
 * Plays short scripts of events against host::TitleHold, with no widgets and no clock: a target is
 * just an address, and the page's state and the end of the wait are handed in as steps. Each case
 * starts with a fresh hold and runs its steps in order, so a step is judged against what the
 * earlier ones left held. The answers of the calls say which title's focus goes, and held() is
 * compared after every step.
 */
#include "platform/host/a11y/TitleHold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace title_hold_test {

using Page = host::TitleHold::Page;

// Targets are told apart by address, and the numbers are not read here. Separate objects give each
// target an address of its own that outlives every case.
const int kTitle = 1;
const int kOtherTitle = 2;
const int kButton = 3;

// One step: the focus sent somewhere, a reading, the wait's end or the title gone; and which title's
// focus goes then (nullptr: none) and which one is held after it.
struct Step {
  // Rows fill these fields by position, so a field added in the middle would shift the values
  // after it.
  enum Kind { focus, reading, waitEnded, gone } kind;
  const void* target = nullptr;
  bool isTitle = false;
  Page page = Page::noneOrLoading;
  std::string words;
  bool holds = false;          // focus: it waits
  const void* goes = nullptr;  // reading, waitEnded: the title whose focus goes now
  const void* heldAfter = nullptr;
};

// Fills in what a focus step leaves unused: the words and `goes`. A focus that may go at once is
// written as `holds` false.
Step focusTo(const void* target, bool isTitle, Page page, bool holds, const void* heldAfter) {
  return {Step::focus, target, isTitle, page, "", holds, nullptr, heldAfter};
}

struct Case {
  const char* name;
  std::vector<Step> steps;
};

// Where the wait ends, for example, holds() answers true and &kTitle is held; waitEnded() gives
// &kTitle back and leaves nothing held; the reading after it gives nullptr, so the title goes
// once.
TEST(TitleHold, ATitleWaitsOnlyForAWholePageNotYetReadAndGoesOnceWithItsReading) {
  const Case cases[] = {
      {"a title, the page whole and not read: waits; a reading with words lets it go",
       {focusTo(&kTitle, true, Page::wholeNotRead, true, &kTitle),
        {Step::reading, nullptr, false, Page::noneOrLoading, "债权购买 转让价格 5,120.00 元", false, &kTitle,
         nullptr}}},
      {"a title, the page still loading or none: goes",
       {focusTo(&kTitle, true, Page::noneOrLoading, false, nullptr)}},
      {"a title, the page's load read already: goes",
       {focusTo(&kTitle, true, Page::wholeRead, false, nullptr)}},
      {"anything but a title: goes, whatever the page",
       {focusTo(&kButton, false, Page::wholeNotRead, false, nullptr)}},
      {"nowhere: goes", {focusTo(nullptr, false, Page::wholeNotRead, false, nullptr)}},
      {"a reading with no words: the title still waits",
       {focusTo(&kTitle, true, Page::wholeNotRead, true, &kTitle),
        {Step::reading, nullptr, false, Page::noneOrLoading, "", false, nullptr, &kTitle}}},
      {"the wait ends: the title goes without the words, and a reading after lets nothing go",
       {focusTo(&kTitle, true, Page::wholeNotRead, true, &kTitle),
        {Step::waitEnded, nullptr, false, Page::noneOrLoading, "", false, &kTitle, nullptr},
        {Step::reading, nullptr, false, Page::noneOrLoading, "充值 充值金额", false, nullptr, nullptr}}},
      {"the focus sent to the same title again: it still waits (the page read by now or not)",
       {focusTo(&kTitle, true, Page::wholeNotRead, true, &kTitle),
        focusTo(&kTitle, true, Page::wholeRead, true, &kTitle)}},
      {"the focus sent elsewhere: the held title is dropped",
       {focusTo(&kTitle, true, Page::wholeNotRead, true, &kTitle),
        focusTo(&kButton, false, Page::wholeNotRead, false, nullptr),
        {Step::reading, nullptr, false, Page::noneOrLoading, "投标确认", false, nullptr, nullptr}}},
      {"another title while one waits: the new one is decided as any",
       {focusTo(&kTitle, true, Page::wholeNotRead, true, &kTitle),
        focusTo(&kOtherTitle, true, Page::wholeNotRead, true, &kOtherTitle)}},
      {"the title went: dropped, nothing goes at the wait's end",
       {focusTo(&kTitle, true, Page::wholeNotRead, true, &kTitle),
        {Step::gone, &kTitle, false, Page::noneOrLoading, "", false, nullptr, nullptr},
        {Step::waitEnded, nullptr, false, Page::noneOrLoading, "", false, nullptr, nullptr}}},
      {"another object went: the title still waits",
       {focusTo(&kTitle, true, Page::wholeNotRead, true, &kTitle),
        {Step::gone, &kButton, false, Page::noneOrLoading, "", false, nullptr, &kTitle}}},
  };
  for (const Case& c : cases) {
    // Made anew for each case: some cases finish with &kTitle still held, which would otherwise
    // leak into the next one.
    host::TitleHold hold;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      switch (step.kind) {
        case Step::focus:
          // The answer depends on what is held already: Page::wholeRead lets a title through at
          // first, yet the same title sent again while it waits keeps waiting.
          EXPECT_EQ(hold.holds(step.target, step.isTitle, step.page), step.holds) << c.name << ", step " << i;
          break;
        case Step::reading:
          EXPECT_EQ(hold.readingCame(step.words), step.goes) << c.name << ", step " << i;
          break;
        case Step::waitEnded:
          EXPECT_EQ(hold.waitEnded(), step.goes) << c.name << ", step " << i;
          break;
        case Step::gone:
          // Only held() below judges this step: &kTitle going empties the hold, &kButton going
          // leaves &kTitle in it.
          hold.gone(step.target);
          break;
      }
      // The answers alone cannot show this: an empty reading and a reading with nothing held both
      // give nullptr, but after the first &kTitle is still held.
      EXPECT_EQ(hold.held(), step.heldAfter) << c.name << ", step " << i;
    }
  }
}

}  // namespace title_hold_test
