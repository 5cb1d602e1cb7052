/*
 * Paints views offscreen and checks the pixels against what the views say of themselves: their
 * frames, text measures, colours and states. Simple views are put on a white canvas, painted, and
 * then probed at points or reduced to the box of their ink. Tests of editing need more: the view
 * has to stand in a window and become first responder, and the clock is moved by hand to make the
 * caret blink. The tests of long texts also look at how much text was laid out, so that a correct
 * picture made by too much work still fails.
 */
#include "platform/render/ViewDrawing.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <cstring>
#include <string>

#include "PixelProbe.h"
#include "platform/render/Painter.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/text/TextMeasure.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/PageControl.h"
#include "platform/ui/views/SegmentedControl.h"
#include "platform/ui/views/Switch.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextView.h"

namespace {

using probe::Rgba;

class ViewDrawing : public testing::AppTest {
 protected:
  // The canvas is opaque white, the same colour that inkOf takes as background, so the ink is what
  // the subviews paint.
  std::shared_ptr<ui::View> canvas(ui::Size size) {
    auto v = ui::View::create(ui::Rect({0, 0}, size));
    v->setBackgroundColor(ui::Color::whiteColor());
    return v;
  }
  // Ink of a view painted alone on white, in its superview's coordinates.
  ui::Rect inkOf(const std::shared_ptr<ui::View>& root) {
    auto s = render::paintToSurface(*root);
    return probe::inkBounds(s.get(), probe::kWhite);
  }
};

TEST_F(ViewDrawing, LabelTextFillsItsMeasuredSizeAndNoMore) {
  auto root = canvas({300, 60});
  auto label = ui::Label::create({10, 10, 0, 0});
  label->setFont(ui::Font::systemFontOfSize(17));
  label->setText("青岚贷 Abc 123");
  label->sizeToFit();
  root->addSubview(label);
  ui::Rect ink = inkOf(root);
  ui::Rect frame = label->frame();
  // A negative inset grows the frame by a point on each side, which leaves room for smoothed glyph
  // edges.
  EXPECT_TRUE(frame.insetBy(-1, -1).contains(ink)) << "ink " << ink << " outside " << frame;
  // The lower limit catches a measure that is too generous: a frame much wider than its text would
  // pass the containment check alone.
  EXPECT_GT(ink.width(), frame.width() * 0.9) << "ink " << ink << " frame " << frame;
}

TEST_F(ViewDrawing, LabelAlignmentPlacesTheText) {
  struct Case {
    ui::TextAlignment alignment;
    double minLeft, maxRight;
  };
  // Two characters are far narrower than half of the 200 points, so each alignment keeps them in
  // its own range. The extra 0.5 on the right allows one pixel of smoothing at scale 2.
  const Case cases[] = {{ui::TextAlignment::left, 0, 100},
                        {ui::TextAlignment::right, 100, 200.5},
                        {ui::TextAlignment::center, 50, 150}};
  for (const auto& c : cases) {
    auto root = canvas({200, 30});
    auto label = ui::Label::create({0, 0, 200, 30});
    label->setText("右边");
    label->setTextAlignment(c.alignment);
    root->addSubview(label);
    ui::Rect ink = inkOf(root);
    EXPECT_GE(ink.minX(), c.minLeft) << static_cast<int>(c.alignment) << " " << ink;
    EXPECT_LE(ink.maxX(), c.maxRight) << static_cast<int>(c.alignment) << " " << ink;
  }
}

TEST_F(ViewDrawing, LongOneLineLabelStaysInsideItsBounds) {
  auto root = canvas({200, 40});
  // The label ends at 90 in a canvas 200 wide, so text running over would leave ink where it can
  // be seen.
  auto label = ui::Label::create({10, 10, 80, 20});
  label->setText("这是一段很长很长的文字，放不下一行");
  root->addSubview(label);
  EXPECT_TRUE(label->frame().insetBy(-1, -1).contains(inkOf(root)));
}

TEST_F(ViewDrawing, AttributedRunsKeepTheirColoursAndTheRestTakesTheLabels) {
  auto root = canvas({200, 40});
  auto label = ui::Label::create({0, 0, 200, 40});
  label->setFont(ui::Font::boldSystemFontOfSize(30));
  label->setTextColor(ui::Color::blueColor());
  // Solid squares are used so that a sample in the middle of a glyph gives the plain text colour,
  // with no gaps between strokes.
  ui::AttributedString text("■■");
  // Only the first character gets a colour of its own; the second has none and must fall back to
  // the label's blue.
  text.addColor(ui::Color::redColor(), ui::Range{0, 1});
  label->setAttributedText(text);
  root->addSubview(label);
  auto s = render::paintToSurface(*root);
  ui::Rect ink = probe::inkBounds(s.get(), probe::kWhite);
  // A quarter and three quarters of the ink's width fall inside the first and the second square.
  auto left = probe::at(s.get(), {ink.minX() + ink.width() * 0.25, ink.midY()});
  auto right = probe::at(s.get(), {ink.minX() + ink.width() * 0.75, ink.midY()});
  EXPECT_TRUE(left.near({255, 0, 0, 255}, 10)) << left;
  EXPECT_TRUE(right.near({0, 0, 255, 255}, 10)) << right;
}

TEST_F(ViewDrawing, InlineImageIsPaintedInItsBoxStandingOnTheBaseline) {
  auto root = canvas({240, 80});
  auto label = ui::Label::create({10, 10, 0, 0});
  label->setFont(ui::Font::systemFontOfSize(14));
  label->setTextColor(ui::Color::blackColor());
  ui::AttributedString text("取现");
  // The image is 10 × 10 but its box is 20 × 30, so the size found below shows that the box
  // decides and not the image.
  text.append(ui::AttributedString::attributedStringWithAttachment(
      ui::Image::filled(ui::Color::redColor(), {10, 10}), {20, 30}));
  text.append(ui::AttributedString("规则"));
  label->setAttributedText(text);
  label->sizeToFit();
  root->addSubview(label);
  auto s = render::paintToSurface(*root);

  // The red pixels make the image's box: 20 × 30 points, right after "取现", its bottom on the baseline.
  double x0 = 1e9, y0 = 1e9, x1 = -1, y1 = -1;
  // Starting at 0.25 in steps of 0.5 visits the centre of each pixel at scale 2: 0.25 is pixel 0,
  // 0.75 is pixel 1.
  for (double y = 0.25; y < 80; y += 0.5) {
    for (double x = 0.25; x < 240; x += 0.5) {
      if (!probe::at(s.get(), {x, y}).near({255, 0, 0, 255}, 10)) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  ASSERT_GE(x1, 0) << "no image painted";
  // The distance runs between pixel centres, so 40 red columns give 19.5; the added 0.5 makes up
  // the two outer halves.
  EXPECT_NEAR(x1 - x0 + 0.5, 20, 1);
  EXPECT_NEAR(y1 - y0 + 0.5, 30, 1);
  const double textWidth = ui::TextMeasure::sizeOfText("取现", ui::Font::systemFontOfSize(14)).width;
  // Taking off 0.25 goes from the first pixel's centre to its left edge, which should lie where
  // the two characters end, counted from the label's x of 10.
  EXPECT_NEAR(x0 - 0.25, 10 + textWidth, 1);
  ui::TextStyle style = label->textStyle();
  auto layout = ui::TextMeasure::createLayout(ui::TextMeasure::createContext().get(), style);
  // Pango gives the baseline in its own units, PANGO_SCALE to a point, measured from the top of
  // the layout. The cast comes first so that the fraction survives the division.
  const double baseline = static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
  EXPECT_NEAR(y1 + 0.25, label->frame().y() + baseline, 1);
}

TEST_F(ViewDrawing, MissingImageIsALabelledPlaceholderBox) {
  auto root = canvas({100, 100});
  auto view = ui::ImageView::create(ui::Rect(10, 10, 80, 80));
  view->setImage(ui::Image::named("no_such_picture"));
  root->addSubview(view);
  auto s = render::paintToSurface(*root);
  auto fill = probe::at(s.get(), {20, 50});
  EXPECT_TRUE(fill.near({236, 236, 236, 255}, 3)) << fill;
  // At scale 2, 10.2 falls in pixel 20, the first column of the box, where the border is.
  auto edge = probe::at(s.get(), {10.2, 50});
  EXPECT_TRUE(edge.near({160, 160, 160, 255}, 10)) << edge;
  // The name is written in the box.
  int dark = 0;
  // The scan stays two points inside the box, and the limit of 140 is below both the fill of 236
  // and the border of 160, so only the writing counts.
  for (double x = 12; x < 88; x += 0.5)
    for (double y = 12; y < 88; y += 0.5)
      if (probe::at(s.get(), {x, y}).r < 140) ++dark;
  EXPECT_GT(dark, 20);
}

TEST_F(ViewDrawing, ImageFollowsTheContentMode) {
  auto root = canvas({40, 40});
  auto view = ui::ImageView::create(ui::Rect(0, 0, 40, 40));
  view->setImage(ui::Image::filled(ui::Color::redColor(), {20, 10}));
  view->setContentMode(ui::ContentMode::scaleAspectFit);
  root->addSubview(view);
  auto s = render::paintToSurface(*root);
  // Fitted by its aspect, the 20 × 10 image doubles to 40 × 20 and covers y from 10 to 30. So y 20
  // is red and y 5 is still canvas, until scaleToFill stretches the image over it.
  EXPECT_EQ(probe::at(s.get(), {20, 20}), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(probe::at(s.get(), {20, 5}), probe::kWhite) << "letterboxed above";
  view->setContentMode(ui::ContentMode::scaleToFill);
  s = render::paintToSurface(*root);
  EXPECT_EQ(probe::at(s.get(), {20, 5}), (Rgba{255, 0, 0, 255}));
}

TEST_F(ViewDrawing, ButtonShowsTheColoursOfItsState) {
  auto root = canvas({200, 44});
  auto button = ui::Button::create({0, 0, 200, 44});
  button->setTitleForState("■", ui::ControlState::normal);
  button->titleLabel()->setFont(ui::Font::boldSystemFontOfSize(30));
  button->setTitleColorForState(ui::Color::redColor(), ui::ControlState::normal);
  button->setTitleColorForState(ui::Color::greenColor(), ui::ControlState::disabled);
  button->setBackgroundImageForState(ui::Image::filled(ui::Color::blackColor(), {4, 4}),
                                     ui::ControlState::selected);
  root->addSubview(button);
  // Each call paints anew, so it reads the state the button has at that moment. The point is the
  // middle of the button, inside the solid square of its title.
  auto centre = [&] {
    auto s = render::paintToSurface(*root);
    return probe::at(s.get(), {100, 22});
  };
  EXPECT_TRUE(centre().near({255, 0, 0, 255}, 10)) << centre();
  button->setEnabled(false);
  EXPECT_TRUE(centre().near({0, 255, 0, 255}, 10)) << centre();
  button->setEnabled(true);
  button->setSelected(true);
  auto s = render::paintToSurface(*root);
  // Near the corner the title does not reach, so the black can come only from the background
  // image.
  EXPECT_EQ(probe::at(s.get(), {5, 5}), (Rgba{0, 0, 0, 255})) << "selected background image";
}

TEST_F(ViewDrawing, TextFieldShowsPlaceholderGreyTextInItsColourAndSecureDots) {
  auto root = canvas({200, 40});
  auto field = ui::TextField::create({0, 0, 200, 40});
  field->setFont(ui::Font::boldSystemFontOfSize(30));
  field->setPlaceholder("■■");
  root->addSubview(field);
  // On white, smoothed glyph edges are lighter than the glyph's body, so the pixel with the
  // smallest channel sum has the true text colour.
  auto darkest = [&] {
    auto s = render::paintToSurface(*root);
    Rgba d = probe::kWhite;
    for (double x = 0; x < 200; x += 0.5)
      for (double y = 0; y < 40; y += 0.5)
        if (auto c = probe::at(s.get(), {x, y}); c.r + c.g + c.b < d.r + d.g + d.b) d = c;
    return d;
  };
  EXPECT_TRUE(darkest().near({199, 199, 205, 255}, 6)) << darkest();
  field->setText("■■");
  field->setTextColor(ui::Color::blueColor());
  EXPECT_TRUE(darkest().near({0, 0, 255, 255}, 6)) << darkest();
  field->setSecureTextEntry(true);
  field->setText("secret");
  ui::Rect ink = inkOf(root);
  EXPECT_GT(ink.width(), 0);
  // Six characters give six dots, and the secret itself is not in the displayed text.
  EXPECT_EQ(field->displayedText(), "••••••");
}

// The field being edited shows its caret where typing goes, blinking on the clock, the selection in a
// wash behind the text, and the composing text underlined.
TEST_F(ViewDrawing, TheEditedFieldShowsItsCaretSelectionAndComposingText) {
  auto controller = std::make_shared<ui::ViewController>();
  auto window = showInWindow(controller);
  auto field = ui::TextField::create({10, 10, 200, 40});
  field->setText("1380000");
  controller->view()->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  field->setSelectedRange({3, 0});
  const ui::Rect caret = field->caretRect();
  // The picture is of the whole window, so points of the field are converted to window coordinates
  // before they are probed.
  const ui::Point inCaret = field->convertPointToView(caret.center(), nullptr);
  const Rgba tint{0, 122, 255, 255};
  auto pixel = [&](ui::Point p) { return probe::at(render::paintToSurface(*window).get(), p); };
  EXPECT_TRUE(pixel(inCaret).near(tint, 8)) << pixel(inCaret);
  driver().advance(ui::CaretBlink::kInterval);
  // The wide tolerance of 60 makes this the stricter check: even a faint rest of the tint at the
  // caret would fail it.
  EXPECT_FALSE(pixel(inCaret).near(tint, 60)) << "the dark half of the blink";
  driver().advance(ui::CaretBlink::kInterval);
  EXPECT_TRUE(pixel(inCaret).near(tint, 8));
  // A selection of "00" after the caret: a light wash of the tint between the digits.
  field->setSelectedRange({3, 2});
  const ui::Rect selected = field->selectionRect();
  const Rgba wash = pixel(field->convertPointToView({selected.midX(), selected.minY() + 1}, nullptr));
  // The tint has no red and full blue, so laid thinly over white it lowers red and leaves blue
  // high. Plain white, with both equal, would fail.
  EXPECT_GT(wash.b, wash.r + 40) << wash;
  EXPECT_FALSE(pixel(inCaret).near(tint, 60)) << "no caret while a selection shows";
  // The caret goes behind the seventh and last digit, so the composing text is added at the end.
  field->setSelectedRange({7, 0});
  field->setMarkedText("86");
  const ui::Rect marked = field->markedTextRect();
  // Half a point above the lower edge of the marked text is where its underline runs.
  const Rgba underline = pixel(field->convertPointToView({marked.midX(), marked.maxY() - 0.5}, nullptr));
  EXPECT_TRUE(underline.near(tint, 40)) << underline;
}

TEST_F(ViewDrawing, ControlsShowTheirState) {
  auto root = canvas({320, 120});
  auto on = ui::Switch::create({10, 10, 0, 0});
  on->setOn(true);
  auto off = ui::Switch::create({80, 10, 0, 0});
  auto segments = ui::SegmentedControl::create({"一", "二"});
  segments->setFrame({10, 50, 200, 29});
  segments->setSelectedSegmentIndex(1);
  auto pages = ui::PageControl::create({220, 50, 80, 37});
  pages->setNumberOfPages(3);
  pages->setCurrentPage(0);
  pages->setPageIndicatorTintColor(ui::Color::lightGrayColor());
  pages->setCurrentPageIndicatorTintColor(ui::Color::redColor());
  for (auto& v : std::vector<std::shared_ptr<ui::View>>{on, off, segments, pages}) root->addSubview(v);
  auto s = render::paintToSurface(*root);

  // The switch starts at 10, 10, so this point is 6 points in and 15 down, on the part of the
  // track that the thumb leaves free when on. The second switch is probed at its other end, 44
  // points in.
  EXPECT_TRUE(probe::at(s.get(), {16, 25}).near({76, 217, 100, 255}, 3))
      << "on track " << probe::at(s.get(), {16, 25});
  EXPECT_TRUE(probe::at(s.get(), {124, 25}).near(probe::kWhite, 3)) << "off track";
  auto blue = ui::Color::systemBlue();
  // Colour components run from 0 to 1; adding 0.5 before the cast rounds to the nearest whole
  // channel value.
  Rgba tint{static_cast<int>(blue.red * 255 + 0.5), static_cast<int>(blue.green * 255 + 0.5),
            static_cast<int>(blue.blue * 255 + 0.5), 255};
  // The control spans x 10 to 210 in two halves, so 200 lies in the second segment and 20 in the
  // first; y 55 keeps near the top edge, away from the titles.
  EXPECT_TRUE(probe::at(s.get(), {200, 55}).near(tint, 3))
      << "selected segment " << probe::at(s.get(), {200, 55});
  EXPECT_TRUE(probe::at(s.get(), {20, 55}).near(probe::kWhite, 3)) << "other segment";
  // The dots' rectangles are in the page control's own coordinates, so its origin of 220, 50 is
  // added before probing.
  ui::Rect first = pages->rectForDotAtIndex(0), second = pages->rectForDotAtIndex(1);
  EXPECT_TRUE(probe::at(s.get(), {220 + first.midX(), 50 + first.midY()}).near({255, 0, 0, 255}, 3));
  EXPECT_TRUE(probe::at(s.get(), {220 + second.midX(), 50 + second.midY()}).near({170, 170, 170, 255}, 3));
}

TEST_F(ViewDrawing, SpinnerDrawsOnlyWhileShown) {
  auto root = canvas({40, 40});
  auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::gray);
  root->addSubview(spinner);
  // An empty ink box means not one pixel differed from the canvas.
  EXPECT_TRUE(inkOf(root).isEmpty()) << "stopped and hidden";
  spinner->startAnimating();
  ui::Rect ink = inkOf(root);
  EXPECT_FALSE(ink.isEmpty());
  EXPECT_TRUE(spinner->frame().insetBy(-1, -1).contains(ink));
}

// Words of several widths, Latin and Chinese, until the text has at least `bytes` bytes; `skip` words
// in, so that two texts made with different skips differ from their first word.
std::string wordsOf(std::size_t bytes, std::size_t skip = 0) {
  static const char* const kWords[] = {"可用余额", "abc", "12580.50", "Wi", "defghij",
                                       "元",       "lll", "收益率",   "mm"};
  std::string out;
  // The length is counted in UTF-8 bytes, three to a Chinese character. The loop ends after a
  // whole word, so a text may run over the asked size but is never cut inside a character.
  for (std::size_t i = skip; out.size() < bytes; ++i) {
    out += kWords[i % std::size(kWords)];
    // Each fourth word gets no space after it. With nine words in the list the pattern repeats
    // only after 36, which gives line breaking varied places to work with.
    out += i % 4 == 3 ? "" : " ";
  }
  return out;
}

// A label given a text of some 100,000 characters lays out only what it can show, and paints what the
// whole text paints there: the picture of a text short enough to be laid out whole, cut by the label in
// the same place. Shown ends: the start for tail truncation, clipping and wrapping, the end for head
// truncation, both for middle truncation.
TEST_F(ViewDrawing, ALabelPaintsAHugeTextAsTheWholeWouldAndLaysOutOnlyItsBox) {
  const std::string start = wordsOf(440);
  const std::string filler = wordsOf(200'000, 5);
  // Ends unlike the start, so that a middle truncation never weighs two sides of equal width.
  const std::string end = wordsOf(220, 2) + "终";
  std::string lines;
  for (int i = 0; i < 10; ++i) lines += "第" + std::to_string(i) + "行 abc\n";
  std::string manyLines = lines;
  // Each line is three Chinese characters and a break, 10 bytes, so this adds 160,000 bytes of
  // short paragraphs.
  for (int i = 0; i < 16'000; ++i) manyLines += "再一行\n";
  struct Case {
    const char* what;
    ui::LineBreakMode mode;
    int lines;
    ui::TextAlignment alignment;
    ui::Size size;
    std::string reference;
    std::string huge;
  };
  // The middle case cuts the start at byte 220, which must not split a character. The first 36
  // words take 223 bytes; without the final "mm" and the space before it, 220 remain, ending right
  // after "收益率". A change to the word list moves that place.
  const Case cases[] = {
      {"tail, one line",
       ui::LineBreakMode::truncatingTail,
       1,
       ui::TextAlignment::left,
       {200, 20},
       start,
       start + filler},
      {"clipped, one line",
       ui::LineBreakMode::clipping,
       1,
       ui::TextAlignment::right,
       {200, 20},
       start,
       start + filler},
      {"wrapped, as many lines as fit",
       ui::LineBreakMode::wordWrapping,
       0,
       ui::TextAlignment::left,
       {200, 50},
       start,
       start + filler},
      {"wrapped at characters, two lines",
       ui::LineBreakMode::charWrapping,
       2,
       ui::TextAlignment::center,
       {200, 50},
       start,
       start + filler},
      {"tail, cut by the height",
       ui::LineBreakMode::truncatingTail,
       0,
       ui::TextAlignment::left,
       {200, 50},
       start,
       start + filler},
      {"tail, three lines",
       ui::LineBreakMode::truncatingTail,
       3,
       ui::TextAlignment::center,
       {200, 80},
       start,
       start + filler},
      {"head, one line",
       ui::LineBreakMode::truncatingHead,
       1,
       ui::TextAlignment::left,
       {200, 20},
       start,
       filler + start},
      {"middle, one line",
       ui::LineBreakMode::truncatingMiddle,
       1,
       ui::TextAlignment::left,
       {200, 20},
       start.substr(0, 220) + end,
       start.substr(0, 220) + filler + end},
      {"many short lines",
       ui::LineBreakMode::wordWrapping,
       0,
       ui::TextAlignment::left,
       {200, 50},
       lines,
       manyLines},
  };
  for (const auto& c : cases) {
    // The label is returned with its picture, as its style and drawing rectangle are compared
    // afterwards.
    auto paint = [&](const std::string& text) {
      auto root = canvas(c.size);
      auto label = ui::Label::create(ui::Rect({0, 0}, c.size));
      label->setFont(ui::Font::systemFontOfSize(14));
      label->setLineBreakMode(c.mode);
      label->setNumberOfLines(c.lines);
      label->setTextAlignment(c.alignment);
      label->setText(text);
      root->addSubview(label);
      return std::make_pair(render::paintToSurface(*root), label);
    };
    const auto [reference, referenceLabel] = paint(c.reference);
    const auto [huge, hugeLabel] = paint(c.huge);
    // visiblePart gives nothing when a text is laid out whole. The two assertions make sure that
    // the pictures really come from the two different ways of laying out; otherwise their equality
    // would prove nothing.
    ASSERT_FALSE(ui::TextMeasure::visiblePart(referenceLabel->textStyle(), c.size))
        << c.what << ": the reference is laid out whole";
    ASSERT_TRUE(ui::TextMeasure::visiblePart(hugeLabel->textStyle(), c.size)) << c.what;
    EXPECT_EQ(hugeLabel->textDrawingRect(), referenceLabel->textDrawingRect()) << c.what;
    // Two blank pictures would be equal as well, so there has to be some ink.
    EXPECT_FALSE(probe::inkBounds(huge.get(), probe::kWhite).isEmpty()) << c.what;
    EXPECT_TRUE(probe::samePixels(huge.get(), reference.get())) << c.what;
  }
}

// Pango's complaints (criticals and warnings) while a test runs.
class PangoComplaints {
 public:
  PangoComplaints() {
    // GLib keeps the address of the counter, so the object has to stay in place until its
    // destructor removes the handler.
    id_ = g_log_set_handler("Pango", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                            &PangoComplaints::count, &count_);
  }
  ~PangoComplaints() { g_log_remove_handler("Pango", id_); }
  int count() const { return count_; }

 private:
  // The handler is static because GLib calls a plain function; the counter arrives through the
  // data pointer.
  static void count(const gchar*, GLogLevelFlags, const gchar*, gpointer data) { ++*static_cast<int*>(data); }
  guint id_ = 0;
  int count_ = 0;
};

// A field shows a line break set into it as a blank on its one line, edited or not, at any caret.
TEST_F(ViewDrawing, AFieldHoldingALineBreakDrawsItsOneLine) {
  auto controller = std::make_shared<ui::ViewController>();
  auto window = showInWindow(controller);
  auto field = ui::TextField::create({10, 10, 300, 40});
  field->setText("■\n■");
  controller->view()->addSubview(field);
  PangoComplaints complaints;
  auto inkWidth = [&] {
    // The field is painted alone, without a canvas, so its ink is measured against clear pixels.
    auto s = render::paintToSurface(*field);
    return probe::inkBounds(s.get(), probe::kClear).width();
  };
  // Measured before the field is edited, so that no caret is part of the width.
  const double resting = inkWidth();
  ASSERT_TRUE(field->becomeFirstResponder());
  // The text has three characters, so 0 to 3 covers each caret place, including both sides of the
  // break.
  for (std::size_t caret = 0; caret <= 3; ++caret) {
    field->setSelectedRange({caret, 0});
    EXPECT_GT(inkWidth(), 0);
  }
  // Editing ends before the second measure, so both widths are of a field at rest.
  ASSERT_TRUE(field->resignFirstResponder());
  field->setText("■ ■");
  EXPECT_NEAR(resting, inkWidth(), 1) << "the break shows as wide as a space would";
  EXPECT_EQ(complaints.count(), 0);
}

// A frame after a key in a long text lays nothing out beyond the paragraph the key changed.
TEST_F(ViewDrawing, PaintingATextViewAfterAKeyLaysOutNothingMore) {
  auto controller = std::make_shared<ui::ViewController>();
  auto window = showInWindow(controller);
  auto box = ui::TextView::create({10, 80, 300, 200});
  std::string text;
  for (int i = 0; i < 300; ++i) text += "paragraph " + std::to_string(i) + " of a long piece of feedback\n";
  box->setText(text);
  controller->view()->addSubview(box);
  ASSERT_TRUE(box->becomeFirstResponder());
  // The caret goes to the start of a paragraph in the middle, with many before and after it that
  // must not be laid out again.
  box->setSelectedRange({box->textLayout().paragraphs()[150].unit, 0});
  (void)render::paintToSurface(*window);
  // The counts are running totals. They are read after a first painting, so the work of the
  // initial layout stays out of the difference.
  const ui::TextMeasure::LayoutCount before = ui::TextMeasure::layoutCount();
  box->insertText("x");
  (void)render::paintToSurface(*window);
  const ui::TextMeasure::LayoutCount after = ui::TextMeasure::layoutCount();
  EXPECT_EQ(after.layouts - before.layouts, 1u);
  // The paragraph's length is read after the insertion, so it includes the new letter; the bytes
  // laid out have to be that paragraph and nothing else.
  EXPECT_EQ(after.bytes - before.bytes, box->textLayout().paragraphs()[150].length);
  // And it painted the text in sight.
  auto picture = render::paintToSurface(*box);
  // More than 100 of the box's 200 points must hold ink, which one line or the caret alone could
  // not give.
  EXPECT_GT(probe::inkBounds(picture.get(), probe::kWhite).height(), 100);
}

}  // namespace
