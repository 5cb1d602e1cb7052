#include "platform/host/window/WindowHost.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DemoScreens.h"
#include "platform/base/RunLoop.h"
#include "platform/host/input/InputRouter.h"
#include "platform/render/Screenshot.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/text/TextEditor.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextView.h"
#include "support/Skip.h"

namespace host {
namespace {

constexpr const char* kNoDisplay = "no display (DISPLAY is not set): run the window's tests under xvfb-run";

bool hasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// The window over whatever the application shows, in this process, without the web engine; with
// `checkDamage`, each partial repaint is checked against a whole one.
std::unique_ptr<WindowHost> openAtScaleOne(std::string& error, bool checkDamage = false) {
  WindowHost::Options options;
  options.scale = 1;
  options.webkit = false;
  options.checkDamage = checkDamage;
  return WindowHost::open(options, error);
}

// The window over the demonstration screens, in this process, on the display.
class WindowHostTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (!hasDisplay()) QINGLAN_SKIP_OR_FAIL_IN_CI(kNoDisplay);
    tabs_ = demo::DemoTabBarController::create(std::make_shared<demo::Lifecycle>());
    showInWindow(tabs_);
    std::string error;
    host_ = openAtScaleOne(error);
    ASSERT_NE(host_, nullptr) << error;
  }

  void TearDown() override {
    host_.reset();
    AppTest::TearDown();
  }

  void click(const std::string& text) {
    auto view = driver().find(text);
    ASSERT_NE(view, nullptr) << text;
    const ui::Point at = view->convertRectToView(view->bounds(), nullptr).center();
    host_->input().press(at);
    host_->input().release(at);
    driver().runUntilIdle();
  }

  std::shared_ptr<demo::DemoTabBarController> tabs_;
  std::unique_ptr<WindowHost> host_;
};

// An answer that arrived while the display was opening is taken before the window is made, so the first
// frame is drawn with it; not at the loop's first turn after the window's first frame.
class WindowStartTest : public testing::AppTest {};

TEST_F(WindowStartTest, WhatCameWhileTheToolkitStartedIsTakenBeforeTheWindowOpens) {
  if (!hasDisplay()) QINGLAN_SKIP_OR_FAIL_IN_CI(kNoDisplay);
  showInWindow(demo::DemoTabBarController::create(std::make_shared<demo::Lifecycle>()));
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "a", 1), 1) << "the answer is there before the window opens";
  bool opening = false;
  std::optional<bool> takenWhileOpening;
  std::optional<unsigned> windowsThen;
  auto watch = base::RunLoop::main().watchFd(ends[0], base::RunLoop::kRead, [&](short) {
    char byte = 0;
    if (::read(ends[0], &byte, 1) != 1) return;
    takenWhileOpening = opening;
    windowsThen = g_list_model_get_n_items(gtk_window_get_toplevels());
  });
  std::string error;
  opening = true;
  auto host = openAtScaleOne(error);
  opening = false;
  ASSERT_NE(host, nullptr) << error;
  ASSERT_TRUE(takenWhileOpening.has_value()) << "the answer waited for the loop's next turn";
  EXPECT_TRUE(*takenWhileOpening);
  EXPECT_EQ(windowsThen, 0u) << "taken before the window was made";
  watch.cancel();
  host.reset();
  ::close(ends[0]);
  ::close(ends[1]);
}

// As GTK's own entries do: a password asks the input method to step aside and learn nothing, and a pad
// says what it takes.
TEST_F(WindowHostTest, TheInputMethodIsToldThePurposeOfEachInputWhoseEditingBegins) {
  click("项目 3");
  driver().advance(ui::ViewController::kTransitionDuration);
  auto form = driver().topControllerAs<demo::ProjectDetailController>();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  auto password = form->passwordField();
  const auto editing = [](const std::shared_ptr<ui::TextField>& field, std::function<void()> before) {
    return [field, before] {
      if (auto window = field->window()) window->endEditing(true);
      before();
      field->becomeFirstResponder();
    };
  };
  const auto type = [&](ui::KeyboardType t) { return [&phone, t] { phone->setKeyboardType(t); }; };
  struct Case {
    const char* what;
    std::function<void()> edit;
    GtkInputPurpose purpose;
    GtkInputHints hints;
  };
  const Case cases[] = {
      {"a number pad", editing(phone, type(ui::KeyboardType::numberPad)), GTK_INPUT_PURPOSE_DIGITS,
       GTK_INPUT_HINT_NONE},
      {"a password", editing(password, [] {}), GTK_INPUT_PURPOSE_PASSWORD, GTK_INPUT_HINT_PRIVATE},
      {"a decimal pad", editing(phone, type(ui::KeyboardType::decimalPad)), GTK_INPUT_PURPOSE_NUMBER,
       GTK_INPUT_HINT_NONE},
      {"a phone pad", editing(phone, type(ui::KeyboardType::phonePad)), GTK_INPUT_PURPOSE_PHONE,
       GTK_INPUT_HINT_NONE},
      {"any text", editing(phone, type(ui::KeyboardType::defaultType)), GTK_INPUT_PURPOSE_FREE_FORM,
       GTK_INPUT_HINT_NONE},
      {"a password revealed by its eye", editing(password, [&] { password->setSecureTextEntry(false); }),
       GTK_INPUT_PURPOSE_PASSWORD, GTK_INPUT_HINT_PRIVATE},
      {"straight from the password to the phone field",
       [&] {
         phone->setKeyboardType(ui::KeyboardType::numberPad);
         phone->becomeFirstResponder();
       },
       GTK_INPUT_PURPOSE_DIGITS, GTK_INPUT_HINT_NONE},
      {"Tab to the password", [&] { host_->input().pressKey(InputRouter::Key::tab); },
       GTK_INPUT_PURPOSE_PASSWORD, GTK_INPUT_HINT_PRIVATE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.edit();
    const WindowHost::InputMethodSettings told = host_->inputMethodSettings();
    EXPECT_EQ(told.purpose, static_cast<int>(c.purpose));
    EXPECT_EQ(told.hints, static_cast<int>(c.hints));
  }
}

// A text being typed into, and beside it a count its delegate keeps.
class CountedText : public ui::ViewController, public ui::TextViewDelegate {
 public:
  void viewDidLoad() override {
    ui::ViewController::viewDidLoad();
    // On white, so the count's black figures show (and a count left stale shows too).
    view()->setBackgroundColor(ui::Color::whiteColor());
    count = ui::Label::create(ui::Rect(20, 60, 280, 20));
    count->setText("0");
    view()->addSubview(count);
    text = ui::TextView::create(ui::Rect(20, 90, 280, 120));
    text->setText("借款人的还款计划\n每月按时到账\n请问为什么没有收到");
    view()->addSubview(text);
  }
  void textViewDidChange(const std::shared_ptr<ui::TextView>& changed) override {
    count->setText(std::to_string(changed->text().size()));
  }
  std::shared_ptr<ui::Label> count;
  std::shared_ptr<ui::TextView> text;
};

// The caret's rectangle the input method is given, where its candidates open, at each scale: the caret's
// own place on the screen in the window's pixels, rounded outwards, wherever the caret stands (a line's
// start or end, after a wrap, in a text scrolled).
class InputMethodCaretTest : public testing::AppTest, public ::testing::WithParamInterface<double> {};

TEST_P(InputMethodCaretTest, IsTheCaretsPlaceInTheWindowsPixels) {
  if (!hasDisplay()) QINGLAN_SKIP_OR_FAIL_IN_CI(kNoDisplay);
  const double scale = GetParam();
  auto screen = std::make_shared<CountedText>();
  showInWindow(screen);
  WindowHost::Options options;
  options.scale = scale;
  options.webkit = false;
  std::string error;
  auto host = WindowHost::open(options, error);
  ASSERT_NE(host, nullptr) << error;
  ASSERT_DOUBLE_EQ(host->scale(), scale) << "the display holds the window at this scale";
  auto text = screen->text;
  text->setText(
      "借款人的还款计划每月按时到账请问为什么没有收到借款人的还款计划\n每月按时到账\n请问\n为什么\n没有\n收到"
      "\n了吗");
  ASSERT_TRUE(text->becomeFirstResponder());
  struct Case {
    const char* where;
    std::function<void()> move;
  };
  const Case cases[] = {
      {"the text's end, scrolled to", [&] { text->moveCaret(ui::TextEditor::Motion::textEnd); }},
      {"the text's start", [&] { text->moveCaret(ui::TextEditor::Motion::textStart); }},
      {"the end of a wrapped line", [&] { text->moveCaret(ui::TextEditor::Motion::end); }},
      {"a line's start below", [&] { text->moveCaret(ui::TextEditor::Motion::down); }},
  };
  double scrolled = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    c.move();
    host->inputArrived();
    scrolled = std::max(scrolled, text->contentOffset().y);
    const ui::Rect caret = text->convertRectToView(text->caretRect(), nullptr);
    ASSERT_GT(caret.height(), 0);
    const WindowHost::InputMethodSettings told = host->inputMethodSettings();
    EXPECT_EQ(told.caretX, static_cast<int>(std::floor(caret.x() * scale)));
    EXPECT_EQ(told.caretY, static_cast<int>(std::floor(caret.y() * scale)));
    EXPECT_EQ(told.caretX + told.caretWidth,
              std::max(told.caretX + 1, static_cast<int>(std::ceil(caret.maxX() * scale))));
    EXPECT_EQ(told.caretY + told.caretHeight, static_cast<int>(std::ceil(caret.maxY() * scale)));
  }
  EXPECT_GT(scrolled, 0) << "the text was scrolled on the way";
  host.reset();
}

INSTANTIATE_TEST_SUITE_P(Window, InputMethodCaretTest, ::testing::Values(1.0, 1.25, 1.5, 1.75));

class WindowPictureTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (!hasDisplay()) QINGLAN_SKIP_OR_FAIL_IN_CI(kNoDisplay);
    screen_ = std::make_shared<CountedText>();
    showInWindow(screen_);
    screen_->text->setDelegate(screen_);
    std::string error;
    host_ = openAtScaleOne(error, /*checkDamage=*/true);
    ASSERT_NE(host_, nullptr) << error;
    folder_ = std::filesystem::temp_directory_path() / ("qinglan-window-picture-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(frameAfter([] {})) << "the window never drew";
  }

  void TearDown() override {
    host_.reset();
    screen_.reset();
    std::filesystem::remove_all(folder_);
    AppTest::TearDown();
  }

  // True once the window presented a frame after what `act` did.
  bool frameAfter(const std::function<void()>& act) {
    const int before = host_->framesPresented();
    act();
    return base::RunLoop::main().runUntil([&] { return host_->framesPresented() > before; }, 60.0);
  }

  // How many pixels of the screen the window shows otherwise than the painter's frame.
  int pixelsShownOtherwise() {
    const std::string shown = (folder_ / "shown.png").string(), frame = (folder_ / "frame.png").string();
    if (!host_->writeFramePNG(frame) || !host_->writeShownPNG(shown)) return -1;
    cairo_surface_t* a = cairo_image_surface_create_from_png(shown.c_str());
    cairo_surface_t* b = cairo_image_surface_create_from_png(frame.c_str());
    int differing = -1;
    const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
    if (width > 1 && width == cairo_image_surface_get_width(b) &&
        height == cairo_image_surface_get_height(b)) {
      differing = 0;
      for (int y = 0; y < height; ++y) {
        const auto* rowA = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) +
                                                             y * cairo_image_surface_get_stride(a));
        const auto* rowB = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) +
                                                             y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < width; ++x) differing += (rowA[x] & 0xffffffu) != (rowB[x] & 0xffffffu);
      }
    }
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
    return differing;
  }

  // The last frame drew only the count's line, not the whole window, and the window shows the
  // painter's frame.
  void expectOnlyTheCountDrawn() {
    EXPECT_GT(host_->pixelsDrawnLastFrame(), 0) << "the window was drawn whole for the count alone";
    // The count's line: far under three squares of 128 pixels.
    EXPECT_LE(host_->pixelsDrawnLastFrame(), 3L * 128 * 128);
    EXPECT_EQ(pixelsShownOtherwise(), 0);
    EXPECT_EQ(host_->damageMisses(), 0);
  }

  void expectAChangeOverTheScreenThatAltersFewPixelsToDrawOnlyThem() {
    struct Case {
      const char* what;
      std::function<bool()> change;  // true once the frame that shows it was presented
    };
    const Case cases[] = {
        {"a view over the screen marked",
         [&] {
           return frameAfter([&] {
             screen_->view()->setNeedsDisplay();
             screen_->count->setText("12345");
             host_->inputArrived();
           });
         }},
        {"a picture of the screen asked for",
         [&] {
           screen_->count->setText("678");
           return host_->writeFramePNG((folder_ / "asked.png").string());
         }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      ASSERT_TRUE(c.change());
      expectOnlyTheCountDrawn();
    }
  }

  // Changes over most of the screen (a block below the text changes colour) and small ones (the count) in
  // turn: after each, the window shows the frame a whole repaint makes, though the large change painted
  // the second picture only where it was marked and where the frames since that picture changed.
  void expectLargeAndSmallChangesInTurnShowTheWholeFrame() {
    // Below the count and the text, over more than a third of the screen.
    auto block = ui::View::create(ui::Rect(0, 220, 320, 340));
    block->setBackgroundColor(ui::Color::redColor());
    ASSERT_TRUE(frameAfter([&] {
      screen_->view()->addSubview(block);
      host_->inputArrived();
    }));
    struct Step {
      const char* what;
      const char* count;                // the count's new text, or null
      std::optional<ui::Color> colour;  // the block's new colour, or none
    };
    const Step steps[] = {
        {"the count alone", "1", std::nullopt},
        {"the block alone, after the count", nullptr, ui::Color::blueColor()},
        {"the block again", nullptr, ui::Color::greenColor()},
        {"both at once", "22", ui::Color::yellowColor()},
        {"the count twice", "333", std::nullopt},
        {"and again", "4444", std::nullopt},
        {"the block after them", nullptr, ui::Color::redColor()},
        {"the block once more", nullptr, ui::Color::cyanColor()},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      ASSERT_TRUE(frameAfter([&] {
        if (step.count) screen_->count->setText(step.count);
        if (step.colour) block->setBackgroundColor(step.colour);
        host_->inputArrived();
      }));
      EXPECT_EQ(pixelsShownOtherwise(), 0);
      EXPECT_EQ(host_->damageMisses(), 0) << "a repaint gave another picture than a whole one";
    }
  }

  std::shared_ptr<CountedText> screen_;
  std::unique_ptr<WindowHost> host_;
  std::filesystem::path folder_;
};

// The window draws only what differs from its last picture: after keys, the count beside them and the
// caret's blinks, it still shows exactly the frame the painter made.
TEST_F(WindowPictureTest, AfterKeysAndBlinksTheWindowShowsTheFrameThePainterMade) {
  ASSERT_TRUE(frameAfter([&] {
    screen_->text->becomeFirstResponder();
    screen_->text->setSelectedRange({4, 0});
    host_->inputArrived();
  }));
  EXPECT_EQ(pixelsShownOtherwise(), 0) << "once editing began";
  for (const char* typed : {"好", "的", "借"}) {
    SCOPED_TRACE(typed);
    ASSERT_TRUE(frameAfter([&] {
      host_->input().commitText(typed);
      host_->inputArrived();
    }));
    EXPECT_EQ(pixelsShownOtherwise(), 0) << "after the key";
    // The caret goes dark, and comes back: each blink draws its few pixels alone.
    for (int blink = 0; blink < 2; ++blink) {
      ASSERT_TRUE(frameAfter([&] { driver().advance(ui::CaretBlink::kInterval); }));
      EXPECT_EQ(pixelsShownOtherwise(), 0) << "after blink " << blink;
    }
  }
  EXPECT_EQ(screen_->count->text(), std::to_string(screen_->text->text().size()));
  EXPECT_EQ(host_->damageMisses(), 0) << "every change was painted where it was marked";
}

// A frame draws again only what its own change reaches: after a key changed the count above the
// text, a blink of the caret on the text's third line draws the caret, not all that changed since
// the window was last drawn whole, which a GL renderer would shade again at every blink.
TEST_F(WindowPictureTest, ABlinkDrawsOnlyTheCellsTheCaretIsIn) {
  ASSERT_TRUE(frameAfter([&] {
    screen_->text->becomeFirstResponder();
    screen_->text->setSelectedRange({18, 0});  // on the third line, below the count's cell
    host_->inputArrived();
  }));
  ASSERT_TRUE(frameAfter([&] {
    host_->input().commitText("好");
    host_->inputArrived();
  }));
  ASSERT_GT(host_->pixelsDrawnLastFrame(), 0) << "the key drew only what it changed";
  ASSERT_TRUE(frameAfter([&] { driver().advance(ui::CaretBlink::kInterval); }));
  EXPECT_GT(host_->pixelsDrawnLastFrame(), 0);
  // The caret's few pixels: far under two squares of 128 pixels.
  EXPECT_LE(host_->pixelsDrawnLastFrame(), 2L * 128 * 128);
  EXPECT_EQ(pixelsShownOtherwise(), 0);
}

// The same window drawn by the toolkit's GL renderer (Mesa's software one where there is no GPU).
class WindowPictureUnderGLTest : public WindowPictureTest {
 protected:
  void SetUp() override {
    // Before the toolkit starts: GL, even without a GPU.
    ::setenv("GSK_RENDERER", "gl", 1);
    ::setenv("GDK_DEBUG", "", 1);
    WindowPictureTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    if (host_->drawsWithCairo()) QINGLAN_SKIP_OR_FAIL_IN_CI("the toolkit could not draw with GL here");
  }
};

// A change marked over most of the screen, or over all of it (the window's focus, a picture asked for),
// that alters few of its pixels (a drag that only moves a band) draws only what differs, not the whole
// window, which the renderer would draw and upload again at every frame (with GL, shade); and the window
// still shows the painter's frame. With cairo's renderer and with GL.
TEST_F(WindowPictureTest, AChangeMarkedOverTheScreenThatAltersFewPixelsDrawsOnlyTheirCells) {
  ASSERT_TRUE(host_->drawsWithCairo());
  expectAChangeOverTheScreenThatAltersFewPixelsToDrawOnlyThem();
}

TEST_F(WindowPictureUnderGLTest, AChangeMarkedOverTheScreenThatAltersFewPixelsDrawsOnlyTheirCells) {
  expectAChangeOverTheScreenThatAltersFewPixelsToDrawOnlyThem();
}

// With cairo's renderer too, a picture asked for (every script's shot) after a small change draws only
// what differs: the whole screen was marked by no view, and most often little changed.
TEST_F(WindowPictureTest, APictureAskedForAfterASmallChangeDrawsOnlyWhatDiffers) {
  screen_->count->setText("678");
  ASSERT_TRUE(host_->writeFramePNG((folder_ / "asked.png").string()));
  expectOnlyTheCountDrawn();
}

// A change over most of the screen and the small ones between, with cairo's renderer and with GL.
TEST_F(WindowPictureTest, ChangesOverMostOfTheScreenAndSmallOnesInTurnShowTheWholeFrame) {
  expectLargeAndSmallChangesInTurnShowTheWholeFrame();
}

TEST_F(WindowPictureUnderGLTest, ChangesOverMostOfTheScreenAndSmallOnesInTurnShowTheWholeFrame) {
  expectLargeAndSmallChangesInTurnShowTheWholeFrame();
}

// Shared memory for the toolkit's uploads is held from the first input, or the first frame that draws
// only what changed: the whole frames of the start do without (cairo gives their memory back, pages and
// all, where a held block would keep the last one's from the start); then it is as large as the window,
// so that a whole frame's upload (a list dragged) finds room in it too.
class UploadMemoryTest : public WindowPictureTest, public ::testing::WithParamInterface<int> {};

TEST_P(UploadMemoryTest, IsHeldFromTheFirstInputOrFrameThatDrawsOnlyWhatChanged) {
  EXPECT_EQ(host_->uploadMemoryHeld(), 0u) << "the window's start drew only whole frames";
  const bool byInput = GetParam() == 0;
  ASSERT_TRUE(frameAfter([&] {
    if (byInput) {
      screen_->view()->setNeedsDisplay();
      host_->inputArrived();
    } else {
      // As a timer's change comes: at the end of a turn of the loop.
      base::RunLoop::main().post([&] { screen_->count->setText("12345"); });
    }
  }));
  if (!byInput) {
    ASSERT_GT(host_->pixelsDrawnLastFrame(), 0) << "the count alone was drawn";
  }
  const render::PixelSize window = render::screenPixelSize(host_->scale());
  EXPECT_GE(host_->uploadMemoryHeld(), static_cast<std::size_t>(window.width) * window.height * 4);
  EXPECT_EQ(pixelsShownOtherwise(), 0);
}

// 0: input arrived (nothing on screen changed); 1: a change without input drew its cells.
INSTANTIATE_TEST_SUITE_P(Window, UploadMemoryTest, ::testing::Values(0, 1));

// The demonstration screens driven as a person does: after each step the window shows the frame the
// painter makes of the whole screen, though it painted only where the views said they changed.
class WindowDamageTest : public WindowHostTest {
 protected:
  void SetUp() override {
    testing::AppTest::SetUp();
    if (!hasDisplay()) QINGLAN_SKIP_OR_FAIL_IN_CI(kNoDisplay);
    tabs_ = demo::DemoTabBarController::create(std::make_shared<demo::Lifecycle>());
    showInWindow(tabs_);
    std::string error;
    host_ = openAtScaleOne(error, /*checkDamage=*/true);
    ASSERT_NE(host_, nullptr) << error;
    ASSERT_TRUE(presentedAfter([] {})) << "the window never drew";
  }

  // True once the window presented a frame after what `act` did.
  bool presentedAfter(const std::function<void()>& act) {
    const int before = host_->framesPresented();
    act();
    host_->inputArrived();
    return base::RunLoop::main().runUntil([&] { return host_->framesPresented() > before; }, 60.0);
  }
};

TEST_F(WindowDamageTest, EachStepThroughTheScreensPaintsWhatAWholeFrameWould) {
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const ui::Point overList{160, 300};
  const Step steps[] = {
      {"the list scrolled by the wheel", [&] { host_->input().scroll(overList, 0, 130); }},
      {"scrolled further", [&] { host_->input().scroll(overList, 0, 700); }},
      {"dragged back",
       [&] {
         host_->input().press(overList);
         host_->input().move({160, 420});
         host_->input().release({160, 420});
       }},
      {"another tab", [&] { click("发现"); }},
      {"back to the list", [&] { click("项目"); }},
      {"a project opened",
       [&] {
         click("项目 2");
         driver().advance(1);
       }},
      {"its phone field edited",
       [&] {
         auto detail = std::dynamic_pointer_cast<demo::ProjectDetailController>(driver().topController());
         ASSERT_NE(detail, nullptr);
         detail->phoneField()->becomeFirstResponder();
       }},
      {"typed into", [&] { host_->input().commitText("138"); }},
      {"the caret moved", [&] { host_->input().pressKey(InputRouter::Key::left); }},
      {"the caret blinked", [&] { driver().advance(ui::CaretBlink::kInterval); }},
      {"the editing ended", [&] { host_->input().pressKey(InputRouter::Key::escape); }},
      // The ring is drawn over the views, so its moves are marked apart from theirs.
      {"the focus ring shown by Tab", [&] { host_->input().pressKey(InputRouter::Key::backtab); }},
      {"the focus ring moved back", [&] { host_->input().pressKey(InputRouter::Key::backtab); }},
      {"the focus ring hidden by a press",
       [&] {
         host_->input().press({5, 5});
         host_->input().release({5, 5});
       }},
      {"submitted: the alert", [&] { click("提交"); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(presentedAfter([&] { step.act(); }));
    EXPECT_EQ(host_->damageMisses(), 0);
  }
}

}  // namespace
}  // namespace host
