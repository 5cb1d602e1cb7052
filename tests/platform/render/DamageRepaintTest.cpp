/*
 * Changes one view at a time in a laid-out scene and checks that repainting just the marked
 * rectangles over a kept picture gives the same pixels as painting the whole screen afresh.
 * Setters on the views leave damage marks in state shared by all views, and the fixture turns that
 * tracking on and off around each test. The order matters throughout: lay out, take and drop the
 * marks of building, paint the kept picture, change, lay out and take again, then compare. The
 * later tests use the same steps for a web page, for the keyboard, and for changes that must leave
 * no marks.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PixelProbe.h"
#include "platform/render/FrameDiff.h"
#include "platform/render/Screenshot.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/StillWebEngine.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/GraphicsContext.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/SegmentedControl.h"
#include "platform/ui/views/Switch.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/web/WebView.h"

namespace {

using ui::Color;
using ui::Rect;
using ui::View;

constexpr double kScale = 2;

// Custom drawing from state of its own, which only setNeedsDisplay tells of.
class Dot : public View {
 public:
  explicit Dot(Rect frame) : View(frame) {}
  Color colour = Color::rgb255(0, 90, 0);
  void drawRect(const Rect& rect) const override {
    cairo_t* cr = ui::GraphicsContext::current();
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
    // The fill is inset by 4 points on each side, so the 24 by 24 dot paints a 16 by 16 square. A
    // frame must be larger than 8 points both ways for anything to show.
    cairo_rectangle(cr, rect.x() + 4, rect.y() + 4, rect.width() - 8, rect.height() - 8);
    cairo_fill(cr);
  }
};

// One small screen of each kind of thing a view shows; each case changes one of them.
struct Scene {
  // Left null by buildScene; a test whose change adds or reorders subviews of the root has to set
  // it first.
  std::shared_ptr<View> root;
  std::shared_ptr<View> box;       // a plain coloured view
  std::shared_ptr<View> spill;     // unclipped, with a subview reaching past its bounds
  std::shared_ptr<View> sticking;  // that subview
  std::shared_ptr<ui::Label> label;
  std::shared_ptr<ui::ImageView> picture;  // an image larger than the view, centred and unclipped
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::ScrollView> scroller;
  std::shared_ptr<View> row;  // in the scroller
  std::shared_ptr<ui::Switch> toggle;
  std::shared_ptr<ui::SegmentedControl> segments;
  std::shared_ptr<ui::TextField> field;
  std::shared_ptr<View> hidden;
  std::shared_ptr<View> turned;  // a layer turned about its centre
  std::shared_ptr<Dot> dot;
  std::shared_ptr<ui::Label> low;            // lower than its font: its first line shows past its bounds
  std::shared_ptr<ui::ImageView> animating;  // a frame animation running
  std::shared_ptr<ui::ImageView> still;      // a frame animation set, not running
  std::shared_ptr<View> turnedBox;           // turned, with custom drawing inside
  std::shared_ptr<Dot> turnedDot;
};

// Fills the root with views at fixed places on a screen of 320 by 568 points. Subviews are joined
// to their own superviews as they are made, and the top-level ones to the root at the end.
Scene buildScene(View& root) {
  Scene s;
  root.setBackgroundColor(Color::whiteColor());
  s.box = View::create(Rect(10, 70, 60, 40));
  s.box->setBackgroundColor(Color::rgb255(200, 30, 30));
  s.spill = View::create(Rect(90, 70, 40, 40));
  s.spill->setBackgroundColor(Color::rgb255(30, 160, 30));
  // In the root's coordinates this covers x 120 to 160 and y 100 to 130, while its superview ends
  // at 130 and 110. It therefore sticks out 30 points to the right and 20 below, which marks made
  // from the superview's frame alone would miss.
  s.sticking = View::create(Rect(30, 30, 40, 30));
  s.sticking->setBackgroundColor(Color::rgb255(30, 30, 200));
  s.spill->addSubview(s.sticking);
  s.label = ui::Label::create(Rect(10, 130, 200, 24));
  s.label->setText("借款金额 1,000.00");
  s.picture = ui::ImageView::create(Rect(240, 80, 20, 20));
  s.picture->setContentMode(ui::ContentMode::center);
  // Centred on (250, 90), the image covers x 225 to 275 and y 72 to 108, so it passes the view's
  // frame by 15 points at each side and by 8 above and below.
  s.picture->setImage(ui::Image::filled(Color::rgb255(250, 160, 0), {50, 36}));
  s.button = ui::Button::buttonWithType(ui::ButtonType::custom);
  s.button->setFrame(Rect(10, 170, 120, 36));
  s.button->setTitleForState("立即投资", ui::ControlState::normal);
  s.button->setTitleColorForState(Color::blackColor(), ui::ControlState::normal);
  s.scroller = ui::ScrollView::create(Rect(10, 220, 300, 100));
  s.scroller->setClipsToBounds(true);
  // The content is four times as high as the view, which leaves room to scroll. At offset 30 the
  // row moves from y 40 to y 10 within the scroller, so both its old and its new place are
  // visible.
  s.scroller->setContentSize({300, 400});
  s.row = View::create(Rect(0, 40, 300, 30));
  s.row->setBackgroundColor(Color::rgb255(90, 90, 90));
  s.scroller->addSubview(s.row);
  s.toggle = ui::Switch::create(Rect(200, 170, 51, 31));
  s.segments = ui::SegmentedControl::create({"全部", "进行中"});
  s.segments->setFrame(Rect(10, 340, 200, 30));
  s.field = ui::TextField::create(Rect(10, 390, 300, 36));
  s.field->setText("13800000000");
  s.hidden = View::create(Rect(220, 390, 60, 30));
  s.hidden->setBackgroundColor(Color::rgb255(255, 220, 0));
  // Hidden from the start, so that one case can reveal it. It lies over the right part of the text
  // field.
  s.hidden->setHidden(true);
  // Starts level; the case that turns it by 1.2 radians makes it about 24 wide and 41 high around
  // (260, 455), so it then reaches some 15 points above and below this frame.
  s.turned = View::create(Rect(240, 450, 40, 10));
  s.turned->setBackgroundColor(Color::rgb255(120, 0, 120));
  s.dot = std::make_shared<Dot>(Rect(290, 130, 24, 24));
  s.low = ui::Label::create(Rect(10, 30, 180, 6));
  s.low->setText("年化率 12.0%");
  const auto grey = ui::Image::filled(Color::rgb255(120, 120, 120), {20, 20});
  s.animating = ui::ImageView::create(Rect(200, 20, 20, 20));
  s.animating->setImage(grey);
  s.animating->setAnimationImages({ui::Image::filled(Color::rgb255(0, 160, 60), {20, 20})});
  // Started here so that the cases can stop it or replace its images while it runs. The other
  // animated view has its images set but stays on its grey picture until a case starts it.
  s.animating->startAnimating();
  s.still = ui::ImageView::create(Rect(230, 20, 20, 20));
  s.still->setImage(grey);
  s.still->setAnimationImages({ui::Image::filled(Color::rgb255(0, 60, 200), {20, 20})});
  s.turnedBox = View::create(Rect(262, 18, 40, 30));
  // Turned before the first picture is painted, so a mark made by the dot inside has to be carried
  // through the rotation to land on the right part of the screen.
  s.turnedBox->layer().setValueForKeyPath(0.6, "transform.rotation");
  s.turnedDot = std::make_shared<Dot>(Rect(4, 4, 32, 22));
  s.turnedBox->addSubview(s.turnedDot);
  // The order of this list is the stacking order, later views lying over earlier ones. The row,
  // the sticking subview and the turned dot are missing from it because they already have
  // superviews.
  for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
           s.box, s.spill, s.label, s.picture, s.button, s.scroller, s.toggle, s.segments, s.field, s.hidden,
           s.turned, s.dot, s.low, s.animating, s.still, s.turnedBox})
    root.addSubview(v);
  return s;
}

// One change with the name that is shown when it fails. The change gets a scene built for it
// alone, so the cases don't depend on each other's order.
struct Case {
  const char* name;
  std::function<void(Scene&)> change;
  // Setting this to false lifts only the limit on the marked area; the repainted picture must
  // still match the whole one.
  bool local = true;  // shows only near the view that changed
};

// Every kind of change a view can make to what it shows.
const Case kCases[] = {
    {"moved", [](Scene& s) { s.box->setFrame(Rect(40, 90, 60, 40)); }},
    {"grown", [](Scene& s) { s.box->setFrame(Rect(10, 70, 90, 50)); }},
    {"centre moved",
     [](Scene& s) {
       // The box keeps its 60 by 40 size, so its frame becomes x 120 to 180 and y 90 to 130,
       // partly under the green view and its blue subview, which were added later.
       s.box->setCenter({150, 110});
     }},
    {"recoloured", [](Scene& s) { s.box->setBackgroundColor(Color::rgb255(0, 200, 200)); }},
    {"background taken away", [](Scene& s) { s.box->setBackgroundColor(std::nullopt); }},
    {"faded", [](Scene& s) { s.box->setAlpha(0.4); }},
    {"hidden", [](Scene& s) { s.box->setHidden(true); }},
    {"shown", [](Scene& s) { s.hidden->setHidden(false); }},
    {"removed", [](Scene& s) { s.box->removeFromSuperview(); }},
    {"added",
     [](Scene& s) {
       // Lies over the lower part of the scroller and its row, and is added last, so it must be
       // painted on top of them.
       auto v = View::create(Rect(150, 270, 50, 50));
       v->setBackgroundColor(Color::rgb255(10, 10, 10));
       s.root->addSubview(v);
     }},
    {"brought forward over another",
     [](Scene& s) {
       s.box->setFrame(Rect(80, 60, 60, 40));
       s.root->sendSubviewToBack(s.box);
     }},
    {"moved to another superview", [](Scene& s) { s.scroller->addSubview(s.box); }},
    {"unclipped subview moved with its superview",
     [](Scene& s) { s.spill->setFrame(Rect(120, 60, 40, 40)); }},
    {"unclipped subview's superview hidden", [](Scene& s) { s.spill->setHidden(true); }},
    {"clipping turned on", [](Scene& s) { s.spill->setClipsToBounds(true); }},
    {"label's text", [](Scene& s) { s.label->setText("已满标"); }},
    {"label's colour", [](Scene& s) { s.label->setTextColor(Color::rgb255(255, 0, 0)); }},
    {"label's alignment", [](Scene& s) { s.label->setTextAlignment(ui::TextAlignment::right); }},
    {"image taken away past the view's bounds", [](Scene& s) { s.picture->setImage(nullptr); }},
    {"button's title", [](Scene& s) { s.button->setTitleForState("已售罄", ui::ControlState::normal); }},
    {"button disabled",
     [](Scene& s) {
       // This colour applies only to the disabled state, so it comes into view with the next call;
       // the marks are taken after both.
       s.button->setTitleColorForState(Color::rgb255(180, 180, 180), ui::ControlState::disabled);
       s.button->setEnabled(false);
     }},
    {"scrolled",
     [](Scene& s) {
       // Moves the content without changing the row's own frame, so the scroller has to mark for
       // what it holds.
       s.scroller->setContentOffset({0, 30});
     }},
    {"switch turned on", [](Scene& s) { s.toggle->setOn(true); }},
    {"switch disabled", [](Scene& s) { s.toggle->setEnabled(false); }},
    {"segment chosen", [](Scene& s) { s.segments->setSelectedSegmentIndex(1); }},
    {"segment retitled", [](Scene& s) { s.segments->setTitleForSegmentAtIndex("已结束", 0); }},
    {"field's text", [](Scene& s) { s.field->setText("139"); }},
    {"field's editing began: its caret and the keyboard", [](Scene& s) { s.field->becomeFirstResponder(); },
     false},
    {"border",
     [](Scene& s) {
       s.box->layer().setBorderWidth(3);
       s.box->layer().setBorderColor(Color::rgb255(0, 0, 0));
     }},
    {"corners rounded", [](Scene& s) { s.box->layer().setCornerRadius(12); }},
    {"shadow",
     [](Scene& s) {
       // A shadow falls outside the box's frame, here shifted 4 points right and down and blurred
       // further, so marking the frame alone would leave its edge unpainted.
       s.box->layer().setShadowOpacity(0.8);
       s.box->layer().setShadowRadius(6);
       s.box->layer().setShadowOffset({4, 4});
     }},
    {"turned", [](Scene& s) { s.turned->layer().setValueForKeyPath(1.2, "transform.rotation"); }},
    {"scaled", [](Scene& s) { s.box->layer().setValueForKeyPath(1.5, "transform.scale"); }},
    {"custom drawing asked again",
     [](Scene& s) {
       // A plain field, so writing it marks nothing; the call after it is what asks for the
       // repaint.
       s.dot->colour = Color::rgb255(200, 0, 200);
       s.dot->setNeedsDisplay();
     }},
    {"label lower than its font: its text", [](Scene& s) { s.low->setText("年化率 9.6%"); }},
    {"label lower than its font: its font", [](Scene& s) { s.low->setFont(ui::Font::systemFontOfSize(22)); }},
    {"frame animation started", [](Scene& s) { s.still->startAnimating(); }},
    {"frame animation stopped", [](Scene& s) { s.animating->stopAnimating(); }},
    {"frame animation's images replaced while it runs",
     [](Scene& s) {
       s.animating->setAnimationImages({ui::Image::filled(Color::rgb255(220, 0, 0), {20, 20})});
     }},
    {"a part of custom drawing under a turn asked again",
     [](Scene& s) {
       s.turnedDot->colour = Color::rgb255(200, 0, 200);
       // The rectangle is in the dot's own coordinates, before its superview's turn. Using the
       // whole bounds makes it cover everything the dot draws.
       s.turnedDot->setNeedsDisplayInRect(s.turnedDot->bounds());
     }},
};

// Gives each test an application with damage tracking on. Tracking is static state of the view
// class, so it outlives a single test unless it is turned off again.
class DamageRepaint : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    View::setDamageTracking(true);
  }
  void TearDown() override {
    // Undone in the reverse order of setting up, so that taking the application down leaves no
    // marks behind for a later test.
    View::setDamageTracking(false);
    AppTest::TearDown();
  }

  // Lays the windows out, as a window does before it takes the marks, and takes them.
  static View::DisplayDamage layOutAndTake() {
    // Layout can itself move views and so add marks; taking them first would leave those for the
    // next take. Taking also empties the store, which is why tests call this and drop the result
    // to start from nothing.
    for (const auto& w : ui::Application::shared().windows()) w->layoutIfNeeded();
    return View::takeDisplayDamage();
  }
};

// A window keeps its last picture and paints again only what the views marked: the picture must then be
// the one a whole new frame would be, for every kind of change, and the marks must stay near the change.
TEST_F(DamageRepaint, RepaintingWhatAChangeMarkedGivesTheWholePicture) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // All the cases run inside one test body, so the fixture is renewed by hand to give each one
    // an application without the windows of the case before. The pairs still balance, since the
    // framework sets up before the loop and tears down after it.
    TearDown();
    SetUp();
    auto controller = std::make_shared<ui::ViewController>();
    showInWindow(controller);
    Scene scene = buildScene(*controller->view());
    // The scene doesn't record its root, and the case that adds a view needs it.
    scene.root = controller->view();
    const auto windows = ui::Application::shared().windows();
    (void)layOutAndTake();
    // The marks of building the scene have just been dropped, so those taken later belong to the
    // change alone. This is the picture as it stood before the change.
    render::SurfacePtr kept = render::paintScreen(windows, kScale);

    c.change(scene);
    const View::DisplayDamage damage = layOutAndTake();
    render::SurfacePtr whole = render::paintScreen(windows, kScale);
    // Without this, a change that altered no pixel would pass the final comparison whatever the
    // views had marked.
    ASSERT_TRUE(render::changedPixels(kept.get(), whole.get())) << "the change shows";
    ASSERT_FALSE(damage.isEmpty()) << "a change that shows marks where";
    // Marking the entire screen would also give the right picture, so it is ruled out separately.
    ASSERT_FALSE(damage.whole) << "a view's change can say where it shows";
    // One rectangle around all the marks, so two small marks far apart count as a large area. For
    // the moved box it has to span at least x 10 to 100 and y 70 to 130, which is 5400 square
    // points.
    const Rect marked = damage.united();
    if (c.local) {
      // The limit is a fifth of the screen, 36352 square points. The whole scroller, at 30000,
      // still fits under it.
      EXPECT_LT(marked.width() * marked.height(), 320.0 * 568 / 5) << "the marks stay near the change";
    }

    // Paints over the old picture within the marked rectangles only, so any changed pixel outside
    // them keeps its old value and is found by the comparison below.
    render::paintScreenInto(kept.get(), windows, kScale, damage.rects);
    const auto differs = render::changedPixels(kept.get(), whole.get());
    EXPECT_FALSE(differs) << "left stale at " << (differs ? differs->x : 0) << ","
                          << (differs ? differs->y : 0) << " " << (differs ? differs->width : 0) << "x"
                          << (differs ? differs->height : 0);
  }
}

// A page screen whose view is the bar's red behind a clear web view, as the article screens are: until
// the engine has painted its page, the page's place shows the page's ground, never the red; and when the
// page goes over to the headless engine, the change is marked where it shows.
TEST_F(DamageRepaint, ALivePageStandsOnItsGroundBeforeItPaintsAndItsGoingIsMarked) {
  // The factory is static, so it is set before the page is created and emptied right after, to
  // keep this engine from web views made elsewhere.
  ui::WebView::setEngineFactory([](ui::WebView&) { return std::make_unique<testing::StillWebEngine>(); });
  auto controller = std::make_shared<ui::ViewController>();
  showInWindow(controller);
  const Color red = Color::rgb255(191, 46, 46);
  controller->view()->setBackgroundColor(red);
  // Begins 64 points down and reaches the bottom of the screen, leaving a strip of the red root
  // visible above it.
  auto page = ui::WebView::create(Rect(0, 64, 320, 504));
  ui::WebView::setEngineFactory({});
  // With a clear background, the red behind would show through unless the page's own ground were
  // painted.
  page->setBackgroundColor(Color::clearColor());
  controller->view()->addSubview(page);
  const auto windows = ui::Application::shared().windows();
  (void)layOutAndTake();
  render::SurfacePtr kept = render::paintScreen(windows, kScale);
  EXPECT_TRUE(probe::at(kept.get(), {160, 300}, kScale).near({255, 255, 255, 255})) << "the page's ground";
  EXPECT_TRUE(probe::at(kept.get(), {160, 30}, kScale).near({191, 46, 46, 255})) << "the bar's red above it";

  // Called after the first picture is kept, so the marks taken next are those of the page's change
  // of engine.
  page->engineUnavailable(std::nullopt, std::nullopt);
  const View::DisplayDamage damage = layOutAndTake();
  render::SurfacePtr whole = render::paintScreen(windows, kScale);
  render::paintScreenInto(kept.get(), windows, kScale, damage.rects);
  EXPECT_FALSE(render::changedPixels(kept.get(), whole.get())) << "the headless page's change was marked";
}

// With the keyboard up, a change under some of its keys repaints those keys and leaves the others as
// they were: the picture is still the whole one.
TEST_F(DamageRepaint, AChangeUnderTheKeyboardRepaintsTheKeysOverIt) {
  auto controller = std::make_shared<ui::ViewController>();
  showInWindow(controller);
  Scene scene = buildScene(*controller->view());
  const auto windows = ui::Application::shared().windows();
  // The keyboard is brought up before the marks are dropped and the picture is kept, so its
  // appearing is not part of any change below.
  scene.field->becomeFirstResponder();
  (void)layOutAndTake();
  render::SurfacePtr kept = render::paintScreen(windows, kScale);
  // These run in turn on the same scene and the same kept picture. The last takes the view from y
  // 450 up to y 350, so both the keys over its old place and the area of the new one need
  // painting.
  const std::function<void()> changes[] = {
      [&] { scene.turned->setBackgroundColor(Color::rgb255(0, 120, 0)); },
      [&] { scene.field->setText("13912345678"); },
      [&] { scene.turned->setFrame(Rect(20, 350, 280, 8)); },
  };
  for (const auto& change : changes) {
    change();
    const View::DisplayDamage damage = layOutAndTake();
    render::SurfacePtr whole = render::paintScreen(windows, kScale);
    ASSERT_FALSE(damage.isEmpty());
    // Once repainted, the kept picture equals the whole one and serves as the starting point for
    // the next change.
    render::paintScreenInto(kept.get(), windows, kScale, damage.rects);
    const auto differs = render::changedPixels(kept.get(), whole.get());
    EXPECT_FALSE(differs) << "left stale at " << (differs ? differs->x : 0) << ","
                          << (differs ? differs->y : 0);
  }
}

// Nothing is kept while no window takes the marks, so headless runs pay nothing for them.
TEST_F(DamageRepaint, NothingIsMarkedWhileNoOneTakesTheMarks) {
  auto controller = std::make_shared<ui::ViewController>();
  showInWindow(controller);
  Scene scene = buildScene(*controller->view());
  (void)layOutAndTake();
  // Turned off only after the marks of building are taken, so an empty result at the end speaks
  // for the two calls made in between.
  View::setDamageTracking(false);
  // The same move is known to leave marks when tracking is on, as the first case of the table
  // shows.
  scene.box->setFrame(Rect(40, 90, 60, 40));
  View::markScreenDamaged();
  // Tracking is on again before the take, so the result shows that nothing was recorded, not
  // merely that taking was off.
  View::setDamageTracking(true);
  EXPECT_TRUE(layOutAndTake().isEmpty());
}

// Views outside a window, hidden under a hidden superview or clipped away show nothing: they mark
// nothing; a screen's change of root marks all of it.
TEST_F(DamageRepaint, OnlyWhatShowsIsMarked) {
  auto controller = std::make_shared<ui::ViewController>();
  auto window = showInWindow(controller);
  Scene scene = buildScene(*controller->view());
  scene.root = controller->view();
  (void)layOutAndTake();

  auto loose = View::create(Rect(0, 0, 50, 50));
  loose->setBackgroundColor(Color::rgb255(1, 1, 1));
  loose->setFrame(Rect(5, 5, 20, 20));
  EXPECT_TRUE(layOutAndTake().isEmpty()) << "outside a window";

  // Hiding the superview is a visible change with marks of its own, so they are taken before the
  // subview, which is not hidden itself, is recoloured.
  scene.spill->setHidden(true);
  (void)layOutAndTake();
  scene.sticking->setBackgroundColor(Color::rgb255(2, 2, 2));
  EXPECT_TRUE(layOutAndTake().isEmpty()) << "under a hidden superview";

  // The scroller shows content from y 0 to 100. The row leaves y 40 to 70, which was visible, so
  // its old place must be marked although its new one is clipped away.
  scene.row->setFrame(Rect(0, 300, 300, 30));
  EXPECT_FALSE(layOutAndTake().isEmpty()) << "leaving the clip shows";
  // From y 300 to y 350 both places lie below the visible 100 points, so nothing on the screen
  // changes.
  scene.row->setFrame(Rect(0, 350, 300, 30));
  EXPECT_TRUE(layOutAndTake().isEmpty()) << "outside a clipping superview";

  window->setRootViewController(std::make_shared<ui::ViewController>());
  EXPECT_TRUE(layOutAndTake().whole) << "a new root";
}

}  // namespace
