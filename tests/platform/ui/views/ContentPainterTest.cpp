/*
 * Checks that each kind of view, when asked to paint its content, makes the one painter call meant
 * for it and passes itself along. The painter here is a recorder that draws nothing and only
 * writes down what it is asked. Views go through a single table as plain View pointers, so the
 * choice of call rests on the view's own override of paintContent. Containers such as buttons and
 * tables must make no call.
 */
#include "platform/ui/views/ContentPainter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/AppTest.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/PageControl.h"
#include "platform/ui/views/SegmentedControl.h"
#include "platform/ui/views/Switch.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextSwitch.h"
#include "platform/ui/views/TextView.h"
#include "platform/ui/web/WebView.h"

namespace ui {
namespace {

// Notes each call and the view it was made for.
class CallRecorder : public ContentPainter {
 public:
  // The two lists grow together: views[i] is the view that calls[i] was made for.
  std::vector<std::string> calls;
  std::vector<const View*> views;

  void paintLabel(const Label& label) override { note("label", label); }
  void paintImageView(const ImageView& view) override { note("image view", view); }
  // A text input is handed over as a TextInput and not as a View, so the view behind it is asked
  // for; this lets fields and text views share one call.
  void paintTextInput(const TextInput& input) override { note("text input", input.textInputView()); }
  void paintSwitch(const Switch& control) override { note("switch", control); }
  void paintTextSwitch(const TextSwitch& control) override { note("text switch", control); }
  void paintSegmentedControl(const SegmentedControl& control) override { note("segments", control); }
  void paintPageControl(const PageControl& control) override { note("page control", control); }
  void paintActivityIndicator(const ActivityIndicatorView& view) override { note("spinner", view); }
  void paintWebView(const WebView& view) override { note("web view", view); }

 private:
  void note(const char* call, const View& view) {
    calls.emplace_back(call);
    views.push_back(&view);
  }
};

// A screen's own kinds: drawn the way the kind they come from is, without the painter naming them.
class Caption : public Label {};
// Neither subclass overrides anything, so the call it makes must be inherited from its base.
class SearchField : public TextField {};

class ContentPainterTest : public ::testing::AppTest {};

// A new kind of view that draws its own content needs a painter method, a recorder override and a
// row here.
TEST_F(ContentPainterTest, EachKindOfViewAsksOnceForItsOwnWayOfDrawing) {
  struct Case {
    const char* name;
    std::shared_ptr<View> view;
    const char* call;  // empty: the view draws nothing of its own
  };
  const Case cases[] = {
      {"label", Label::create(), "label"},
      {"a screen's own label", std::make_shared<Caption>(), "label"},
      {"image view", ImageView::create(), "image view"},
      {"field", TextField::create(), "text input"},
      {"a screen's own field", std::make_shared<SearchField>(), "text input"},
      {"text view", TextView::create(), "text input"},
      {"switch", Switch::create(), "switch"},
      // A captioned switch is a switch too, but drawn with its caption.
      {"text switch", TextSwitch::create(), "text switch"},
      {"segments", SegmentedControl::create({"全部", "收入"}), "segments"},
      {"page control", PageControl::create(), "page control"},
      {"spinner", ActivityIndicatorView::create(), "spinner"},
      {"web view", WebView::create(), "web view"},
      // Their subviews (a title label, the rows) draw what they show.
      {"button", Button::create(), ""},
      {"table", TableView::create(), ""},
      {"plain view", View::create(), ""},
  };
  for (const auto& c : cases) {
    // A fresh recorder for each row, so calls from an earlier view can't count for this one.
    CallRecorder recorder;
    c.view->paintContent(recorder);
    if (*c.call == '\0') {
      // The message after the macro is evaluated only when the check fails, so front() is never
      // called on an empty list.
      EXPECT_TRUE(recorder.calls.empty()) << c.name << " asked for " << recorder.calls.front();
      continue;
    }
    // Comparing the whole list catches a second call as well as a wrong one. It has to be an
    // assertion because front() below needs an entry.
    ASSERT_EQ(recorder.calls, std::vector<std::string>{c.call}) << c.name;
    EXPECT_EQ(recorder.views.front(), c.view.get()) << c.name;
  }
}

}  // namespace
}  // namespace ui
