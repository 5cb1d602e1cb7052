#include "WebKitEngineFixture.h"

namespace ui::testing {
namespace {

// What stands in front of a live page (a load's progress bar along its top) shows above the page in the
// window, and the page stays live around it.
TEST_F(WebKitWindowTest, ABarInFrontOfALivePageShowsAboveIt) {
  server_.server().Get("/blue", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<title>blue</title><body style='margin:0;background:#0000ff'></body>", "text/html");
  });
  auto bar = View::create(Rect(0, 64, 160, 4));
  bar->setBackgroundColor(Color::rgb255(255, 0, 0));
  window_->addSubview(bar);
  page_->loadRequest(requestFor("/blue"));
  ASSERT_TRUE(waitForEnds(1));
  ASSERT_TRUE(
      waitFor("the page to show in its place", [&] { return placeOf(livePage()) == placeOfView(page_); }));
  // The widgets the window lays above the live page, as their places.
  const auto abovePage = [&] {
    std::vector<std::string> places;
    GtkWidget* page = livePage();
    for (GtkWidget* w = page ? gtk_widget_get_next_sibling(page) : nullptr; w;
         w = gtk_widget_get_next_sibling(w)) {
      if (gtk_widget_get_visible(w)) places.push_back(placeOf(w));
    }
    return places;
  };
  std::vector<std::string> seen;
  EXPECT_TRUE(waitFor("the bar's part of the screen above the live page",
                      [&] { return (seen = abovePage()) == std::vector<std::string>{placeOfView(bar)}; }))
      << "saw " << seen.size() << " above the page, the first at " << (seen.empty() ? "-" : seen[0])
      << "; the bar is at " << placeOfView(bar);
  // A bar that rests hidden (at the end of its fade, on the loop) leaves the page live there.
  base::RunLoop::main().post([bar] { bar->setHidden(true); });
  EXPECT_TRUE(waitFor("nothing above the page", [&] { return (seen = abovePage()).empty(); }))
      << "saw " << seen.size() << " above the page, the first at " << (seen.empty() ? "-" : seen[0]);
}

}  // namespace
}  // namespace ui::testing
