// GTK's own text view as the peer of the window's long-text key (`window_text`'s
// BM_WindowLongTextKeyByXTest), timed the same way: the same 65,536 characters of Chinese paragraphs,
// a window of the same size (640 × 1136 pixels) with the text in the same place and size, the caret at
// the same character, on the renderer GTK is given (GSK_RENDERER); 'a' typed through the X server's
// test extension, from the moment it is sent to the frame clock's after-paint that follows the change
// of the text. Run under xvfb-run.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>

#include "FeedbackText.h"
#include "ProcessorTime.h"

// Last: X11's headers define words as macros.
#include "XTestKeys.h"

namespace {

struct Peer {
  GtkWidget* window = nullptr;
  GtkTextBuffer* buffer = nullptr;
  int paints = 0;
  int changedAt = -1;
};

// The loop runs until `done` or `seconds` pass; a short timer wakes it to look.
bool runUntil(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const guint tick = g_timeout_add(
      5, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool reached = done();
  while (!reached && std::chrono::steady_clock::now() < end) {
    g_main_context_iteration(nullptr, TRUE);
    reached = done();
  }
  g_source_remove(tick);
  return reached;
}

void BM_TextViewLongTextKeyByXTest(benchmark::State& state) {
  if (!gtk_init_check()) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  bench::XTestKeys keys;
  if (!keys.ready()) {
    state.SkipWithError("the display has no test extension (XTest)");
    return;
  }
  Peer peer;
  peer.window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(peer.window), 640, 1136);
  // The window's text view: 300 × 300 points at (10, 80), its text at 12 points, at two pixels a point.
  GtkWidget* scroller = gtk_scrolled_window_new();
  gtk_widget_set_size_request(scroller, 600, 600);
  gtk_widget_set_halign(scroller, GTK_ALIGN_START);
  gtk_widget_set_valign(scroller, GTK_ALIGN_START);
  gtk_widget_set_margin_start(scroller, 20);
  gtk_widget_set_margin_top(scroller, 160);
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "textview { font-size: 24px; }", -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), view);
  gtk_window_set_child(GTK_WINDOW(peer.window), scroller);
  peer.buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  const std::string text = bench::feedback(65'536);
  gtk_text_buffer_set_text(peer.buffer, text.c_str(), static_cast<int>(text.size()));
  GtkTextIter caret;
  gtk_text_buffer_get_iter_at_offset(peer.buffer, &caret, 30'000);
  gtk_text_buffer_place_cursor(peer.buffer, &caret);
  g_signal_connect_swapped(peer.buffer, "changed", G_CALLBACK(+[](Peer* p) { p->changedAt = p->paints; }),
                           &peer);
  gtk_window_present(GTK_WINDOW(peer.window));
  gtk_widget_grab_focus(view);
  if (!runUntil([&] { return gtk_widget_get_mapped(peer.window); }, 30)) {
    state.SkipWithError("the window did not show");
    return;
  }
  GdkFrameClock* clock = gtk_widget_get_frame_clock(peer.window);
  g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](Peer* p) { ++p->paints; }), &peer);
  gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(view), gtk_text_buffer_get_insert(peer.buffer), 0, FALSE, 0, 0);
  // The first frames, the layout of the whole text among them, before any key.
  runUntil([&] { return peer.paints >= 2; }, 300);
  keys.pointAt(320, 400);
  double cpu = 0;
  for (auto _ : state) {
    runUntil([] { return false; }, 0.02);
    peer.changedAt = -1;
    const double cpuBefore = bench::processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    keys.type(XK_a);
    const bool shown = runUntil([&] { return peer.changedAt >= 0 && peer.paints > peer.changedAt; }, 300);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu += bench::processorSeconds() - cpuBefore;
    if (!shown) {
      state.SkipWithError("the key did not reach the text view (is the window under the pointer?)");
      break;
    }
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
  g_signal_handlers_disconnect_by_data(clock, &peer);
  g_signal_handlers_disconnect_by_data(peer.buffer, &peer);
  gtk_window_destroy(GTK_WINDOW(peer.window));
  g_object_unref(css);
}
BENCHMARK(BM_TextViewLongTextKeyByXTest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

}  // namespace
