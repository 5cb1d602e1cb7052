#include "platform/host/window/StartFailureWindow.h"

#include <gtk/gtk.h>

#include "platform/host/window/WindowHost.h"

namespace host {

namespace {

// What the window says above the reason, and its title, by which the desktop (and a test) tells it.
constexpr const char* kTitle = "青岚贷无法启动";
constexpr const char* kCloseLabel = "关闭";

gboolean closeOnKey(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer window) {
  if (keyval != GDK_KEY_Escape && keyval != GDK_KEY_Return && keyval != GDK_KEY_KP_Enter) return FALSE;
  gtk_window_close(GTK_WINDOW(window));
  return TRUE;
}

}  // namespace

bool StartFailureWindow::show(const std::string& applicationId, const std::string& reason) {
  // Before the display opens: the windows' class is the program's name, which ties the window to the menu
  // entry.
  if (!g_get_prgname()) g_set_prgname(applicationId.c_str());
  std::string error;
  if (!WindowHost::connectDisplay(error)) return false;
  gtk_window_set_default_icon_name(applicationId.c_str());

  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), kTitle);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  for (auto setMargin : {gtk_widget_set_margin_top, gtk_widget_set_margin_bottom, gtk_widget_set_margin_start,
                         gtk_widget_set_margin_end})
    setMargin(box, 18);

  GtkWidget* heading = gtk_label_new(kTitle);
  gtk_widget_add_css_class(heading, "title-2");
  gtk_label_set_xalign(GTK_LABEL(heading), 0);
  gtk_box_append(GTK_BOX(box), heading);

  // Selectable, so the person can copy the file's path; wrapped anywhere, as a path has no spaces.
  GtkWidget* text = gtk_label_new(reason.c_str());
  gtk_label_set_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_wrap_mode(GTK_LABEL(text), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(text), 60);
  gtk_label_set_selectable(GTK_LABEL(text), TRUE);
  gtk_label_set_xalign(GTK_LABEL(text), 0);
  gtk_box_append(GTK_BOX(box), text);

  GtkWidget* close = gtk_button_new_with_label(kCloseLabel);
  gtk_widget_set_halign(close, GTK_ALIGN_END);
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(gtk_window_close), window);
  gtk_box_append(GTK_BOX(box), close);
  gtk_window_set_child(GTK_WINDOW(window), box);

  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(closeOnKey), window);
  gtk_widget_add_controller(window, keys);

  bool closed = false;
  g_signal_connect_swapped(window, "destroy", G_CALLBACK(+[](bool* done) { *done = true; }), &closed);
  // The button has the focus, not the text, which would show selected whole.
  gtk_window_set_focus(GTK_WINDOW(window), close);
  gtk_window_present(GTK_WINDOW(window));
  while (!closed) g_main_context_iteration(nullptr, TRUE);
  return true;
}

}  // namespace host
