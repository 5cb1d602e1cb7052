#include "platform/host/a11y/AccessibilityBridge.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/Environment.h"
#include "platform/base/Text.h"
#include "platform/host/input/InputRouter.h"
#include "platform/host/paint/ScreenFit.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/View.h"
#include "platform/ui/web/WebView.h"

#ifdef GDK_WINDOWING_X11
// Last: X11's headers define words (None, Status) as macros.
#include <gdk/x11/gdkx.h>
#endif

namespace host {

namespace {

// What an alert or sheet on screen says, or the message overlay while it shows, and where.
struct AlertOnScreen {
  std::string text;
  ui::Rect frame;
  std::shared_ptr<ui::View> modal;  // null for the overlay
  // The overlay's message, said without taking the focus.
  std::string notice;
};
// What an alert or sheet says: its texts, not its buttons.
std::string alertTextOf(const ui::View& modal) {
  std::string text;
  for (const auto& element : ui::accessibilityElementsInside(modal)) {
    if (element.isFocusable() || element.label.empty()) continue;
    if (!text.empty()) text += "，";
    text += element.label;
  }
  return text;
}

AlertOnScreen alertOnScreen(const std::vector<std::shared_ptr<ui::Window>>& windows) {
  // The overlay spinning is a busy state, not something to say.
  std::string notice = ui::accessibilityNotice();
  auto modal = ui::accessibilityModalView(windows);
  if (!modal && !notice.empty()) {
    auto hud = ui::MessageHUD::shared();
    return {notice, hud->convertRectToView(hud->bounds(), nullptr), nullptr, notice};
  }
  // Over an alert (the calculator's wrong amount) the message passes by its field: the alert and the
  // focus inside it stay.
  if (!modal) return {};
  return {alertTextOf(*modal), modal->convertRectToView(modal->bounds(), nullptr), modal, notice};
}

// The controller whose screen is in front, in the front-most window that shows one.
std::shared_ptr<ui::ViewController> screenInFront(const std::vector<std::shared_ptr<ui::Window>>& windows) {
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (auto controller = (*it)->visibleViewController()) return controller;
  return nullptr;
}

template <typename T>
bool sameObject(const std::weak_ptr<T>& a, const std::weak_ptr<T>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// The AT-SPI bridge's start, from its library, loaded at the first reader: a start with none loads
// nothing of it (nor the bus library it brings).
bool startAtSpiBridge() {
  static bool started = false;
  if (started) return true;
  void* library = ::dlopen("libatk-bridge-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  using Init = int (*)(int*, char***);
  auto init = library ? reinterpret_cast<Init>(::dlsym(library, "atk_bridge_adaptor_init")) : nullptr;
  if (!init) return false;
  static char name[] = "qinglan";
  static char* words[] = {name, nullptr};
  int count = 1;
  char** argv = words;
  started = init(&count, &argv) == 0;
  return started;
}

constexpr std::size_t kMostPageRoots = 16;

// The notices' clock: how long one waits is all it is asked.
double secondsNow() {
  return static_cast<double>(g_get_monotonic_time()) / G_USEC_PER_SEC;
}

// A page's own objects take the focus, never its place.
bool focusableKind(const StandInPlan& plan) {
  if (plan.kind == ProxyKind::page) return false;
  return plan.kind != ProxyKind::label && plan.kind != ProxyKind::image ? true
                                                                        : plan.role == ProxyRole::heading;
}

}  // namespace

bool AccessibilityBridge::takeAccessibility() {
  static const bool serve = [] {
    // Either switch the desktop knows turns it off: the toolkit's, or the bridge's own.
    const char* toolkit = std::getenv("GTK_A11Y");
    const char* bridge = std::getenv("NO_AT_BRIDGE");
    const bool turnedOff =
        (toolkit && std::string_view(toolkit) == "none") || (bridge && std::string_view(bridge) == "1");
    base::setEnvironment("GTK_A11Y", "none");
    return !turnedOff;
  }();
  return serve;
}

AccessibilityBridge::AccessibilityBridge(GtkWindow* window, GtkWidget* picture, const ScreenFit& fit,
                                         InputRouter& input, bool serve, std::function<void()> changed)
    : window_(window), picture_(picture), fit_(fit), input_(input), changed_(std::move(changed)) {
  watchContrast();
  if (!serve) return;
  // One application for the process: the bridge publishes the root it found at its start, for good.
  static AtkObject* const application = makeApplication("青岚贷");
  application_ = application;
  const char* title = gtk_window_get_title(window_);
  frame_ = makeFrame(title ? title : "");
  setChildren(application_, {frame_});
  host::setActive(frame_, gtk_window_is_active(window_));
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(onWindowActive), this);
  serveRoot(application_);
  placeWindowBy([this] { return windowPlace(); });
  // A reader that listens only from now on is told where the window and its focus are.
  host::whenReadersListen([this] { host::tellAgain(frame_, focused_); });
  ui::View::observeAccessibility([this](ui::View& view) { viewChanged(view); });
  // Asked without waiting, so the window's start never waits for the bus; no bus, no reader.
  cancellable_ = g_cancellable_new();
  g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr, "org.a11y.Bus",
                           "/org/a11y/bus", "org.a11y.Status", cancellable_, onStatusProxy, this);
}

WindowPlace AccessibilityBridge::windowPlace() const {
  WindowPlace place;
  auto* window = GTK_WIDGET(window_);
  place.scale = std::max(1, gtk_widget_get_scale_factor(window));
  place.width = gtk_widget_get_width(window) * place.scale;
  place.height = gtk_widget_get_height(window) * place.scale;
  graphene_point_t picture = GRAPHENE_POINT_INIT(0, 0);
  const graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
  if (gtk_widget_compute_point(picture_, window, &origin, &picture)) {
    place.pictureX = static_cast<int>(picture.x) * place.scale;
    place.pictureY = static_cast<int>(picture.y) * place.scale;
  }
#ifdef GDK_WINDOWING_X11
  // Only X11 says where a window is; elsewhere the screen's origin stands for it.
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return place;
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  ::Window child = 0;
  int x = 0;
  int y = 0;
  if (!XTranslateCoordinates(display, gdk_x11_surface_get_xid(surface), DefaultRootWindow(display), 0, 0, &x,
                             &y, &child))
    return place;
  // The surface may hold a margin round the window (its shadow).
  double marginX = 0;
  double marginY = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(window_), &marginX, &marginY);
  place.x = x + static_cast<int>(marginX) * place.scale;
  place.y = y + static_cast<int>(marginY) * place.scale;
#endif
  return place;
}

void AccessibilityBridge::onWindowActive(GObject* window, GParamSpec*, gpointer data) {
  auto* self = static_cast<AccessibilityBridge*>(data);
  host::setActive(self->frame_, gtk_window_is_active(GTK_WINDOW(window)));
}

void AccessibilityBridge::onStatusProxy(GObject*, GAsyncResult* result, gpointer data) {
  GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, nullptr);
  if (!proxy) return;  // cancelled (the bridge is gone) or no session bus
  auto* self = static_cast<AccessibilityBridge*>(data);
  self->status_ = proxy;
  g_signal_connect(proxy, "g-properties-changed", G_CALLBACK(onStatusChanged), self);
  // The launcher may start later (a reader turned on): its properties come with it.
  g_signal_connect_swapped(
      proxy, "notify::g-name-owner",
      G_CALLBACK(+[](gpointer data) { static_cast<AccessibilityBridge*>(data)->readStatus(); }), self);
  self->readStatus();
}

void AccessibilityBridge::onStatusChanged(GDBusProxy*, GVariant*, GStrv, gpointer data) {
  static_cast<AccessibilityBridge*>(data)->readStatus();
}

void AccessibilityBridge::readStatus() {
  bool on = false;
  for (const char* name : {"IsEnabled", "ScreenReaderEnabled"}) {
    if (GVariant* value = g_dbus_proxy_get_cached_property(status_, name)) {
      if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) on = on || g_variant_get_boolean(value);
      g_variant_unref(value);
    }
  }
  setActive(on);
}

void AccessibilityBridge::setActive(bool active) {
  if (active == active_) return;
  if (active && !startAtSpiBridge()) return;
  active_ = active;
  if (active) {
    findPages();
    sync();
  } else {
    removeAll();
  }
}

void AccessibilityBridge::findPages() {
  if (finder_ || findingPages_) return;
  findingPages_ = true;
  // The callback may come after the bridge went (cancelled): then with no bus, and `this` is not touched.
  connectAccessibilityBus(cancellable_, [this](GDBusConnection* bus) {
    if (!bus) return;
    finder_ = std::make_unique<PageRootFinder>(bus, getpid());
    reading_ = std::make_unique<PageReading>(bus);
    g_object_unref(bus);
    finder_->watch([this](const PageRoot& root) {
      // A few pages live at once; older roots belong to processes long gone.
      if (pageRoots_.size() >= kMostPageRoots) pageRoots_.erase(pageRoots_.begin());
      pageRoots_.push_back(root);
      embedPages();
    });
  });
}

void AccessibilityBridge::embedPages() {
  for (auto& standIn : standIns_) {
    if (standIn.plan.kind != ProxyKind::page) continue;
    // The newest root whose document is the page shown, else the newest held by no page: a process swap
    // brings a new root, whose document may not be named yet.
    const PageRoot* chosen = nullptr;
    for (auto it = pageRoots_.rbegin(); it != pageRoots_.rend() && !chosen; ++it)
      if (!it->documentName.empty() && it->documentName == standIn.plan.name) chosen = &*it;
    for (auto it = pageRoots_.rbegin(); it != pageRoots_.rend() && !chosen; ++it) {
      const bool held = std::any_of(standIns_.begin(), standIns_.end(),
                                    [&](const StandIn& other) { return other.embedded == it->plugId; });
      if (!held) chosen = &*it;
    }
    if (!chosen || chosen->plugId == standIn.embedded) continue;
    standIn.embedded = chosen->plugId;
    embedPage(standIn.object, chosen->plugId);
  }
  readPages();
}

std::optional<std::string> AccessibilityBridge::loadOf(const StandIn& standIn) const {
  if (standIn.plan.kind != ProxyKind::page || standIn.embedded.empty()) return std::nullopt;
  const auto page = std::dynamic_pointer_cast<ui::WebView>(standIn.plan.view.lock());
  if (!page || page->isLoading() || !page->engine()) return std::nullopt;
  const std::optional<ui::URL> address = page->engine()->currentURL();
  if (!address) return std::nullopt;
  return standIn.embedded + '\n' + std::to_string(page->loadsStarted()) + '\n' + address->absoluteString() +
         '\n' + page->engine()->title();
}

void AccessibilityBridge::readPages() {
  if (!reading_) return;
  for (auto& standIn : standIns_) {
    const std::optional<std::string> load = loadOf(standIn);
    if (!load || *load == standIn.read) continue;
    if (*load != standIn.tried) {
      standIn.tried = *load;
      standIn.readings = 0;
    }
    ++standIn.readings;
    standIn.read = *load;
    // loadOf found the page and its engine.
    const std::string title =
        std::dynamic_pointer_cast<ui::WebView>(standIn.plan.view.lock())->engine()->title();
    reading_->read(standIn.embedded,
                   [this, load = *load, title](const std::string& words, const std::string& document) {
                     pageRead(load, title, words, document);
                   });
  }
}

void AccessibilityBridge::pageRead(const std::string& load, const std::string& title,
                                   const std::string& words, const std::string& document) {
  // Said only while that load is still the one shown.
  const auto shown =
      std::find_if(standIns_.begin(), standIns_.end(), [&](const StandIn& s) { return s.read == load; });
  if (shown == standIns_.end()) return;
  // A root another page held may still hold that page's document: only the page's own is said.
  if (words.empty() || (!title.empty() && document != title)) {
    if (shown->readings >= kMostReadings) return;  // a page with no words: read, as it is
    shown->read.clear();
    if (readAgainSource_ != 0) return;
    readAgainSource_ = g_timeout_add(
        kReadAgainMs << (shown->readings - 1),
        +[](gpointer data) -> gboolean {
          auto* self = static_cast<AccessibilityBridge*>(data);
          self->readAgainSource_ = 0;
          self->readPages();
          return G_SOURCE_REMOVE;
        },
        this);
    return;
  }
  notices_.announced(words, secondsNow());
  if (const void* held = titleHold_.readingCame(words)) return releaseTitle(held);
  announce(false);
}

TitleHold::Page AccessibilityBridge::pageForTitle() const {
  TitleHold::Page page = TitleHold::Page::noneOrLoading;
  for (const auto& standIn : standIns_) {
    const auto view = std::dynamic_pointer_cast<ui::WebView>(standIn.plan.view.lock());
    if (standIn.plan.kind != ProxyKind::page || !view || view->isLoading() || !view->engine() ||
        !view->engine()->currentURL())
      continue;
    // Whole: its tree not found yet, its load not read yet or being read; or read.
    const std::optional<std::string> load = loadOf(standIn);
    if (!reading_ || !load || *load != standIn.read || reading_->isReading())
      return TitleHold::Page::wholeNotRead;
    page = TitleHold::Page::wholeRead;
  }
  return page;
}

void AccessibilityBridge::releaseTitle(const void* title) {
  if (titleHoldSource_ != 0) g_source_remove(titleHoldSource_);
  titleHoldSource_ = 0;
  if (!title) return;
  sendFocus(static_cast<AtkObject*>(const_cast<void*>(title)));
  announce(false);
}

void AccessibilityBridge::watchContrast() {
  const auto read = +[](gpointer data) { static_cast<AccessibilityBridge*>(data)->readContrast(); };
  g_signal_connect_swapped(gtk_widget_get_settings(picture_), "notify::gtk-theme-name", G_CALLBACK(read),
                           this);
  // The desktop's schemas may not be installed: no setting then, only the theme.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (GSettingsSchema* schema =
          source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.a11y.interface", TRUE)
                 : nullptr) {
    if (g_settings_schema_has_key(schema, "high-contrast")) {
      a11ySettings_ = g_settings_new("org.gnome.desktop.a11y.interface");
      g_signal_connect_swapped(a11ySettings_, "changed::high-contrast", G_CALLBACK(read), this);
    }
    g_settings_schema_unref(schema);
  }
  readContrast();
}

void AccessibilityBridge::readContrast() {
  bool on = a11ySettings_ && g_settings_get_boolean(a11ySettings_, "high-contrast");
  gchar* theme = nullptr;
  g_object_get(gtk_widget_get_settings(picture_), "gtk-theme-name", &theme, nullptr);
  if (theme && std::string_view(theme).find("HighContrast") != std::string_view::npos) on = true;
  g_free(theme);
  if (on == ui::isHighContrast()) return;
  ui::setHighContrast(on);
  const auto redraw = [](const auto& self, ui::View& view) -> void {
    view.setNeedsDisplay();
    for (const auto& child : view.subviews()) self(self, *child);
  };
  for (const auto& window : ui::Application::shared().windows())
    if (window) redraw(redraw, *window);
  if (changed_) changed_();
}

AccessibilityBridge::~AccessibilityBridge() {
  if (application_) {
    host::whenReadersListen(nullptr);
    placeWindowBy(nullptr);
    ui::View::observeAccessibility(nullptr);
  }
  if (refreshSource_ != 0) g_source_remove(refreshSource_);
  g_signal_handlers_disconnect_by_data(gtk_widget_get_settings(picture_), this);
  g_signal_handlers_disconnect_by_data(window_, this);
  if (a11ySettings_) {
    g_signal_handlers_disconnect_by_data(a11ySettings_, this);
    g_object_unref(a11ySettings_);
  }
  if (cancellable_) {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
  }
  if (status_) {
    g_signal_handlers_disconnect_by_data(status_, this);
    g_object_unref(status_);
  }
  if (afterPaint_ != 0) g_signal_handler_disconnect(frameClock_, afterPaint_);
  if (titleHoldSource_ != 0) g_source_remove(titleHoldSource_);
  if (readAgainSource_ != 0) g_source_remove(readAgainSource_);
  reading_.reset();
  finder_.reset();
  removeAll();
  // The application stays, published, without the window.
  if (application_) setChildren(application_, {});
  if (frame_) g_object_unref(frame_);
}

void AccessibilityBridge::sync() {
  if (!active_) {
    // No reader heard it when it was news.
    ui::takeAccessibilityAnnouncement();
    return;
  }
  // While a screen slides in or out, touches go nowhere: the reader is told of the new screen (and its
  // focus moves there) once it can act on it, after the frame that ends the slide.
  if (ui::Application::shared().isInTransition() && gtk_widget_get_frame_clock(picture_))
    return syncAfterFrame();
  const auto windows = ui::accessibilityWindows();
  const AlertOnScreen alert = alertOnScreen(windows);
  std::vector<StandInPlan> plans =
      proxiesFor(ui::accessibilityElements(windows), alert.text, alert.frame, alert.modal);
  std::weak_ptr<ui::ViewController> screen = screenInFront(windows);
  const bool screenChanged = !sameObject(screen, screen_);
  screen_ = screen;
  const bool hadModal =
      !standIns_.empty() && standIns_.front().plan.kind == ProxyKind::alert && standIns_.front().plan.modal;
  const bool hasModal = !plans.empty() && plans.front().kind == ProxyKind::alert && plans.front().modal;
  const bool alertAppeared = hasModal && !(hadModal && plans.front().sameStandIn(standIns_.front().plan));
  if (hasModal && !alertAppeared) {
    // An alert says what it said as it opened: its figures that change (the calculator's) are its labels'
    // news, and a change of its own text would be heard as the focused field's typing.
    plans.front().name = standIns_.front().plan.name;
    plans.front().text = standIns_.front().plan.text;
  }
  // Remembered before the screen beneath the alert goes.
  if (alertAppeared && !hadModal) {
    remembered_ = focusedElement();
    const StandIn* left = standInOf(focused_);
    behindAlert_ = left ? std::optional<StandInPlan>(left->plan) : std::nullopt;
  }
  if (!hasModal) behindAlert_.reset();
  // The stand-in the focus left lives on, out of the tree (only the alert is read while it stands), until the
  // alert goes: Orca says the alert around the element the focus lands on inside it only when the one the
  // focus came from still answers.
  if (behindAlert_ && !behindAlert_->view.expired() &&
      std::none_of(plans.begin(), plans.end(),
                   [&](const StandInPlan& plan) { return plan.sameStandIn(*behindAlert_); }))
    plans.push_back(*behindAlert_);
  const double now = secondsNow();
  notices_.announced(ui::takeAccessibilityAnnouncement(), now);
  const std::string& notice = alert.notice;
  notices_.shown(notice, now);
  follow(plans, screenChanged);
  moveFocus(screenChanged, alertAppeared, hadModal && !hasModal);
  tellFigures();
  announce(!notice.empty());
  if (const bool busy = ui::accessibilityBusy(windows); busy != busy_) {
    busy_ = busy;
    setBusy(frame_, busy);
  }
}

void AccessibilityBridge::announce(bool noticeOnScreen) {
  if (const std::string notice = notices_.takeNow(readerOnOurs(), secondsNow()); !notice.empty()) {
    carry(*standInOf(focused_), notice);
    return;
  }
  const StandIn* carrier = standInOf(noticeCarrier_);
  if (!carrier) {
    noticeCarrier_ = nullptr;  // it went with its element
    return;
  }
  // Given back once the reader would not say it again. An announcement stays while the focus does: taken
  // back at once, it would be gone before the reader asked for the description its focus event brings.
  // With the focus on nothing of ours (an Escape ended the editing) the reader stays on the carrier, and a
  // description given back would be said as news: it goes back once the focus lands elsewhere.
  const bool focusLeft = focused_ && carrier->object != focused_;
  if (focusLeft || (carriesOverlay_ && !noticeOnScreen && carrier->plan.description.empty())) {
    atk_object_set_description(carrier->object, carrier->plan.description.c_str());
    noticeCarrier_ = nullptr;
  }
}

void AccessibilityBridge::carryNotice(AtkObject* object) {
  const StandIn* standIn = standInOf(object);
  if (!standIn || standIn->plan.kind == ProxyKind::alert) return;
  if (const std::string notice = notices_.takeWithFocus(secondsNow()); !notice.empty())
    carry(*standIn, notice);
}

void AccessibilityBridge::carry(const StandIn& standIn, const std::string& notice) {
  if (const StandIn* carrier = standInOf(noticeCarrier_); carrier && carrier != &standIn)
    atk_object_set_description(carrier->object, carrier->plan.description.c_str());
  noticeCarrier_ = standIn.object;
  carriesOverlay_ = notices_.takenShows();
  atk_object_set_description(standIn.object, notice.c_str());
}

void AccessibilityBridge::follow(const std::vector<StandInPlan>& plans, bool screenChanged) {
  std::vector<StandInPlan> was;
  was.reserve(standIns_.size());
  for (const auto& standIn : standIns_) was.push_back(standIn.plan);
  std::vector<std::optional<std::size_t>> kept = keptStandIns(was, plans);
  // A new screen's title is a new object even where its bar is the old one's, so the focus that goes to
  // it is an event the reader speaks.
  if (screenChanged) {
    for (std::size_t j = 0; j < plans.size(); ++j)
      if (plans[j].role == ProxyRole::heading) kept[j].reset();
  }
  std::vector<bool> keep(standIns_.size(), false);
  for (const auto& k : kept)
    if (k) keep[*k] = true;
  const std::vector<std::optional<std::size_t>> holders = holdersOf(plans);
  std::vector<StandIn> next;
  next.reserve(plans.size());
  std::vector<AtkObject*> children;
  children.reserve(plans.size());
  bool pageCame = false;
  titleCame_ = false;
  for (std::size_t j = 0; j < plans.size(); ++j) {
    StandIn standIn;
    if (kept[j]) {
      standIn = standIns_[*kept[j]];
      if (!(standIn.plan == plans[j])) update(standIn, plans[j], false);
    } else {
      if (!screenChanged && plans[j].role == ProxyRole::heading) titleCame_ = true;
      standIn.plan = plans[j];
      standIn.object = makeStandIn(plans[j].kind, plans[j].role, this);
      update(standIn, plans[j], true);
    }
    if (plans[j].kind == ProxyKind::page && (!kept[j] || standIns_[*kept[j]].plan.name != plans[j].name))
      pageCame = true;
    const bool behind = behindAlert_ && plans[j].sameStandIn(*behindAlert_);
    if (!holders[j] && !behind) children.push_back(standIn.object);
    next.push_back(std::move(standIn));
  }
  // An alert's elements are its children, told before the alert itself comes (a new one comes whole).
  for (std::size_t j = 0; j < plans.size(); ++j) {
    if (plans[j].kind != ProxyKind::alert) continue;
    std::vector<AtkObject*> held;
    for (std::size_t i = j + 1; i < plans.size(); ++i)
      if (holders[i] == j) held.push_back(next[i].object);
    if (kept[j]) {
      setChildren(next[j].object, held);
    } else {
      adoptChildren(next[j].object, held);
    }
  }
  // The stand-ins in reading order, the new ones told once they say what they are. A new screen comes
  // whole in a panel of its own, one object for the bus to tell of in place of each of its elements.
  if (screenChanged || !panel_) {
    AtkObject* panel = makePanel();
    placePanel(panel);
    adoptChildren(panel, children);
    setChildren(frame_, {panel});
    dropPanel();
    panel_ = panel;
  } else {
    setChildren(panel_, children);
  }
  for (std::size_t i = 0; i < standIns_.size(); ++i)
    if (!keep[i]) remove(standIns_[i]);
  standIns_ = std::move(next);
  if (pageCame) {
    // A page loaded (or its title came): its root may be on the bus now.
    if (finder_) finder_->look();
    embedPages();
  }
}

void AccessibilityBridge::remove(const StandIn& standIn) {
  titleHold_.gone(standIn.object);
  if (standIn.object == focused_) focus(nullptr);
  if (standIn.object == chosen_) chosen_ = nullptr;
  if (standIn.object == noticeCarrier_) noticeCarrier_ = nullptr;
  // A reader may still hold it: its calls then reach no one, and an alert it holds leads to nothing.
  if (standIn.plan.kind == ProxyKind::alert) adoptChildren(standIn.object, {});
  disown(standIn.object);
  g_object_unref(standIn.object);
}

void AccessibilityBridge::syncAfterFrame() {
  if (!active_ || afterPaint_ != 0) return;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(picture_);
  if (!clock) return sync();
  frameClock_ = clock;
  afterPaint_ = g_signal_connect(clock, "after-paint", G_CALLBACK(onAfterPaint), this);
  // The frame that shows the change may have been painted already: a cycle is asked for, so the bus is
  // told even when nothing more is drawn.
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
}

void AccessibilityBridge::onAfterPaint(GdkFrameClock* clock, gpointer data) {
  auto* self = static_cast<AccessibilityBridge*>(data);
  g_signal_handler_disconnect(clock, self->afterPaint_);
  self->afterPaint_ = 0;
  self->frameClock_ = nullptr;
  self->sync();
}

void AccessibilityBridge::viewChanged(ui::View& view) {
  if (!active_ || standIns_.empty()) return;
  std::weak_ptr<ui::View> changed = view.weak_from_this();
  if (std::none_of(changedViews_.begin(), changedViews_.end(),
                   [&](const std::weak_ptr<ui::View>& was) { return sameObject(was, changed); }))
    changedViews_.push_back(std::move(changed));
  // Told once the screen's turn is over: a setter may run amid a change the screen has not finished.
  if (refreshSource_ == 0) {
    refreshSource_ = g_idle_add(
        [](gpointer data) -> gboolean {
          auto* self = static_cast<AccessibilityBridge*>(data);
          self->refreshSource_ = 0;
          self->refreshChanged();
          return G_SOURCE_REMOVE;
        },
        this);
  }
}

void AccessibilityBridge::refreshChanged() {
  const std::vector<std::weak_ptr<ui::View>> changed = std::move(changedViews_);
  changedViews_.clear();
  for (const auto& weak : changed) {
    auto view = weak.lock();
    if (!view) continue;
    for (auto& standIn : standIns_) {
      if (standIn.plan.id != view.get() || !sameObject(standIn.plan.view, weak)) continue;
      // A title's change comes with a new screen and is news only as the focus lands on it: the screen's
      // sync makes it anew.
      const std::optional<StandInPlan> plan = planNow(standIn);
      if (plan && plan->role != ProxyRole::heading && !(*plan == standIn.plan)) update(standIn, *plan, false);
    }
  }
  if (tellFigures()) announce(false);
  readPages();
}

bool AccessibilityBridge::tellFigures() {
  std::string news = std::move(figureNews_);
  figureNews_.clear();
  // Said where the reader is, once for the figures one change moved together; news only now, it waits for
  // no later focus.
  if (news.empty() || !readerOnOurs()) return false;
  notices_.announced(news, secondsNow());
  return true;
}

bool AccessibilityBridge::readerOnOurs() const {
  // Inside a page the reader's focus is on the page's own objects, which never carry ours.
  const StandIn* on = standInOf(focused_);
  return on && on->plan.kind != ProxyKind::alert && !ui::KeyboardFocus::shared().isPageFocused();
}

void AccessibilityBridge::refit() {
  if (!active_) return;
  for (const auto& standIn : standIns_) place(standIn);
  if (panel_) placePanel(panel_);
}

void AccessibilityBridge::placePanel(AtkObject* panel) {
  // Over the whole picture, as the screen is.
  const ui::Rect picture = fit_.toWindow(ui::Screen::main().bounds());
  setExtents(panel, static_cast<int>(picture.x()), static_cast<int>(picture.y()),
             std::max(1, static_cast<int>(picture.width())), std::max(1, static_cast<int>(picture.height())));
}

void AccessibilityBridge::dropPanel() {
  if (!panel_) return;
  adoptChildren(panel_, {});
  g_object_unref(panel_);
  panel_ = nullptr;
}

void AccessibilityBridge::removeAll() {
  if (frame_) setChildren(frame_, {});
  dropPanel();
  for (const auto& standIn : standIns_) remove(standIn);
  standIns_.clear();
  screen_.reset();
}

void AccessibilityBridge::update(StandIn& standIn, const StandInPlan& plan, bool force) {
  AtkObject* object = standIn.object;
  const StandInPlan& was = standIn.plan;
  if (force) {
    startName(object, plan.name, plan.description);
  } else {
    if (plan.name != was.name) atk_object_set_name(object, plan.name.c_str());
    if (plan.updatesFrequently && plan.name != was.name && !plan.name.empty())
      figureNews_ += (figureNews_.empty() ? "" : "，") + plan.name;
    if (plan.description != was.description && object != noticeCarrier_)
      atk_object_set_description(object, plan.description.c_str());
  }
  if (force || plan.text != was.text) {
    switch (plan.kind) {
      case ProxyKind::entry:
      case ProxyKind::passwordEntry:
      case ProxyKind::label:
      case ProxyKind::alert:
        // The piece that changed, as a toolkit's own entry sends a key: the reader hears what was typed.
        // The text last told is the plan's; what a reader reads is asked of the view (textNow).
        if (!force) editText(object, was.text, textEdit(was.text, plan.text));
        break;
      case ProxyKind::slider:
        if (!force) tellValueChanged(object);
        break;
      case ProxyKind::button:
      case ProxyKind::image:
      case ProxyKind::page:
        break;
    }
  }
  if (plan.kind == ProxyKind::entry || plan.kind == ProxyKind::passwordEntry) {
    // The caret where the input has it, for the reader to follow.
    auto view = plan.view.lock();
    const ui::TextInput* input = view ? ui::TextInput::of(view.get()) : nullptr;
    if (input && input->isEditingText())
      setCaret(object,
               static_cast<int>(base::characterOffsetOfNs(input->text(), input->selectedRange().end())));
  }
  setStates(object, {.enabled = plan.enabled,
                     .checked = plan.checked,
                     .selected = plan.selected,
                     .focusable = focusableKind(plan)});
  const bool moved = force || !(plan.frame == was.frame);
  standIn.plan = plan;
  if (moved) place(standIn);
}

void AccessibilityBridge::place(const StandIn& standIn) {
  const ui::Rect r = fit_.toWindow(standIn.plan.frame);
  setExtents(standIn.object, static_cast<int>(r.x()), static_cast<int>(r.y()),
             std::max(1, static_cast<int>(r.width())), std::max(1, static_cast<int>(r.height())));
}

void AccessibilityBridge::focus(AtkObject* object) {
  const StandIn* target = standInOf(object);
  const bool wasHeld = titleHold_.held() != nullptr;
  const bool holds = titleHold_.holds(object, target && target->plan.role == ProxyRole::heading,
                                      reading_ ? pageForTitle() : TitleHold::Page::noneOrLoading);
  if (holds && wasHeld) return;  // a title waits already; its wait runs on
  if (wasHeld && titleHoldSource_ != 0) {
    g_source_remove(titleHoldSource_);
    titleHoldSource_ = 0;
  }
  if (!holds) return sendFocus(object);
  titleHoldSource_ = g_timeout_add(
      static_cast<guint>(TitleHold::kLongestWait * 1000),
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<AccessibilityBridge*>(data);
        self->titleHoldSource_ = 0;
        self->releaseTitle(self->titleHold_.waitEnded());
        return G_SOURCE_REMOVE;
      },
      this);
}

void AccessibilityBridge::sendFocus(AtkObject* object) {
  if (object == focused_) return;
  if (focused_) setFocused(focused_, false);
  focused_ = object;
  if (!focused_) return;
  // Before the focus event: the reader reads the description with it, and hears no change after.
  carryNotice(focused_);
  setFocused(focused_, true);
}

void AccessibilityBridge::moveFocus(bool screenChanged, bool alertAppeared, bool alertWent) {
  const auto focused = ui::KeyboardFocus::shared().focusedView();
  FocusSituation situation;
  situation.alertAppeared = alertAppeared;
  situation.alertWent = alertWent;
  situation.screenChanged = screenChanged;
  situation.keyboardMoved = !sameObject(std::weak_ptr<ui::View>(focused), keyboardWas_);
  keyboardWas_ = focused;
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < standIns_.size(); ++i) {
    const StandIn& standIn = standIns_[i];
    if (standIn.plan.kind == ProxyKind::alert || standIn.plan.kind == ProxyKind::page) continue;
    if (!remembered_.expired() && sameObject(standIn.plan.view, remembered_)) situation.remembered = i;
    // The keyboard's focus left behind an alert (a field still being edited) is not where the reader goes.
    const bool behind = behindAlert_ && standIn.plan.sameStandIn(*behindAlert_);
    if (focused && standIn.plan.id == focused.get() && !behind) situation.keyboard = i;
    if (!situation.title && standIn.plan.role == ProxyRole::heading) situation.title = i;
    if (!first) first = i;
  }
  const bool hasTitle = situation.title.has_value();
  if (!situation.title) situation.title = first;
  situation.onChosen = chosen_ && chosen_ == focused_;
  if (const StandIn* on = standInOf(chosen_))
    situation.titleCame =
        titleCame_ && !screenChanged && hasTitle && situation.onChosen && on->plan.role != ProxyRole::heading;
  const FocusTarget target = focusAfterSync(situation);
  if (alertWent) remembered_.reset();
  switch (target.kind) {
    case FocusTarget::Kind::stay:
      return;
    case FocusTarget::Kind::picture:
      chosen_ = nullptr;
      focus(nullptr);
      return;
    case FocusTarget::Kind::standIn:
      break;
  }
  const StandIn& standIn = standIns_[target.index];
  chosen_ = target.chosen ? standIn.object : nullptr;
  focus(standIn.object);
  if (situation.titleCame && standIn.plan.role == ProxyRole::heading) {
    // The title is where no key goes: Tab starts again from the first control.
    if (focused) ui::KeyboardFocus::shared().letGo(*focused);
    keyboardWas_ = ui::KeyboardFocus::shared().focusedView();
    return;
  }
}

std::shared_ptr<ui::View> AccessibilityBridge::focusedElement() const {
  const StandIn* standIn = standInOf(focused_);
  return standIn ? standIn->plan.view.lock() : nullptr;
}

const AccessibilityBridge::StandIn* AccessibilityBridge::standInOf(AtkObject* object) const {
  if (!object) return nullptr;
  for (const auto& standIn : standIns_)
    if (standIn.object == object) return &standIn;
  return nullptr;
}

ui::TextInput* AccessibilityBridge::beginEditing(const StandIn& standIn) {
  auto view = standIn.plan.view.lock();
  ui::TextInput* input = view ? ui::TextInput::of(view.get()) : nullptr;
  if (!input) return nullptr;
  if (!input->isEditingText()) ui::KeyboardFocus::shared().focus(view, ui::accessibilityWindows());
  return input->isEditingText() ? input : nullptr;
}

void AccessibilityBridge::press(AtkObject* object) {
  const StandIn* standIn = standInOf(object);
  if (!standIn) return;
  if (standIn->plan.kind == ProxyKind::entry || standIn->plan.kind == ProxyKind::passwordEntry) {
    beginEditing(*standIn);
  } else if (auto view = standIn->plan.view.lock()) {
    for (const auto& element : ui::accessibilityElements(ui::accessibilityWindows())) {
      if (element.view != view) continue;
      ui::accessibilityActivate(element);
      break;
    }
  }
  if (changed_) changed_();
}

void AccessibilityBridge::insertText(AtkObject* object, int at, const std::string& text) {
  // The reader's text goes to the input, as typing; the stand-in shows it when the input took it.
  const StandIn* standIn = standInOf(object);
  ui::TextInput* input = standIn ? beginEditing(*standIn) : nullptr;
  if (!input || text.empty()) return;
  input->setSelectedRange(
      {base::nsOffsetOfCharacter(input->text(), static_cast<std::size_t>(std::max(0, at))), 0});
  input_.commitText(text);
  if (changed_) changed_();
}

void AccessibilityBridge::deleteText(AtkObject* object, int start, int end) {
  const StandIn* standIn = standInOf(object);
  ui::TextInput* input = standIn ? beginEditing(*standIn) : nullptr;
  if (!input) return;
  const std::string& text = input->text();
  const std::size_t from = base::nsOffsetOfCharacter(text, static_cast<std::size_t>(std::max(0, start)));
  const std::size_t to =
      end < 0 ? base::nsLength(text) : base::nsOffsetOfCharacter(text, static_cast<std::size_t>(end));
  if (to <= from) return;
  input->setSelectedRange({from, to - from});
  input_.pressKey(InputRouter::Key::backspace);
  if (changed_) changed_();
}

void AccessibilityBridge::step(AtkObject* object, bool up) {
  const StandIn* standIn = standInOf(object);
  auto view = standIn ? standIn->plan.view.lock() : nullptr;
  if (!view) return;
  if (up) {
    view->accessibilityIncrement();
  } else {
    view->accessibilityDecrement();
  }
  if (changed_) changed_();
}

std::optional<StandInPlan> AccessibilityBridge::planNow(const StandIn& standIn) const {
  auto view = standIn.plan.view.lock();
  if (!view || standIn.plan.kind == ProxyKind::alert) return std::nullopt;
  // Asked of the view now; where it is stays as the screen's last sync placed it.
  StandInPlan plan =
      proxyFor({view, ui::accessibilityLabelOf(*view), ui::accessibilityValueOf(*view),
                ui::accessibilityHintOf(*view), ui::accessibilityTraitsOf(*view), standIn.plan.frame});
  // A view that became another kind of element waits for the screen's sync, which makes it anew.
  if (!plan.sameStandIn(standIn.plan)) return std::nullopt;
  return plan;
}

std::optional<std::string> AccessibilityBridge::nameNow(AtkObject* object) const {
  const StandIn* standIn = standInOf(object);
  const std::optional<StandInPlan> plan = standIn ? planNow(*standIn) : std::nullopt;
  return plan ? std::optional<std::string>(plan->name) : std::nullopt;
}

std::optional<std::string> AccessibilityBridge::descriptionNow(AtkObject* object) const {
  // A notice it carries is its description until given back.
  if (object == noticeCarrier_) return std::nullopt;
  const StandIn* standIn = standInOf(object);
  const std::optional<StandInPlan> plan = standIn ? planNow(*standIn) : std::nullopt;
  return plan ? std::optional<std::string>(plan->description) : std::nullopt;
}

std::optional<StandInText> AccessibilityBridge::textNow(AtkObject* object) const {
  const StandIn* standIn = standInOf(object);
  if (!standIn) return std::nullopt;
  StandInText now;
  if (standIn->plan.kind == ProxyKind::alert) {
    // An alert's or sheet's texts, or the overlay's message while it shows.
    auto modal = standIn->plan.view.lock();
    if (standIn->plan.id && !modal) return std::nullopt;
    now.text = modal ? alertTextOf(*modal) : ui::accessibilityNotice();
    return now;
  }
  std::optional<StandInPlan> plan = planNow(*standIn);
  if (!plan) return std::nullopt;
  now.text = std::move(plan->text);
  auto view = plan->view.lock();
  if (plan->kind == ProxyKind::slider && view) {
    if (const auto place = view->accessibilityPlace()) now.place = std::pair{place->index, place->count};
  }
  if (const ui::TextInput* input = view ? ui::TextInput::of(view.get()) : nullptr;
      input && (plan->kind == ProxyKind::entry || plan->kind == ProxyKind::passwordEntry)) {
    const std::string& text = input->text();
    const ui::Range range = input->selectedRange();
    const auto characterAt = [&](std::size_t ns) {
      return static_cast<int>(base::characterOffsetOfNs(text, ns));
    };
    now.selectionStart = characterAt(range.location);
    now.selectionEnd = characterAt(range.end());
    now.caret = now.selectionEnd;
  }
  return now;
}

bool AccessibilityBridge::moveCaret(AtkObject* object, int caret) {
  const StandIn* standIn = standInOf(object);
  auto view = standIn ? standIn->plan.view.lock() : nullptr;
  ui::TextInput* input = view ? ui::TextInput::of(view.get()) : nullptr;
  if (!input) return false;
  input->setSelectedRange(
      {base::nsOffsetOfCharacter(input->text(), static_cast<std::size_t>(std::max(0, caret))), 0});
  if (changed_) changed_();
  return true;
}

bool AccessibilityBridge::viewGone(AtkObject* object) const {
  // The overlay's alert stands for no view.
  const StandIn* standIn = standInOf(object);
  return standIn && standIn->plan.id && standIn->plan.view.expired();
}

namespace {

// What a listener hears for each character of a password: the bullet the field shows for it.
constexpr guint kHiddenKey = 0x1002022;  // U+2022, as a key value

// Whether the keys typed now go into a password: a field of the screen's, or one of a live page's.
bool editsSecret() {
  if (const ui::TextInput* input = ui::TextInput::beingEdited()) return input->isPasswordField();
  auto& keyboard = ui::KeyboardFocus::shared();
  if (!keyboard.isPageFocused()) return false;
  auto* page = dynamic_cast<ui::WebView*>(keyboard.focusedView().get());
  return page && page->engine() && page->engine()->editsSecret();
}

}  // namespace

bool AccessibilityBridge::keyForReaders(GdkEvent* event) {
  if (!active_ || !event) return false;
  const GdkEventType type = gdk_event_get_event_type(event);
  if (type != GDK_KEY_PRESS && type != GDK_KEY_RELEASE) return false;
  guint keyval = gdk_key_event_get_keyval(event);
  const GdkModifierType state = gdk_event_get_modifier_state(event);
  guint16 keycode = static_cast<guint16>(gdk_key_event_get_keycode(event));
  if (keyval == GDK_KEY_Insert || keyval == GDK_KEY_KP_Insert || keyval == GDK_KEY_Caps_Lock) {
    std::erase(readerModifiersHeld_, keyval);
    if (type == GDK_KEY_PRESS) readerModifiersHeld_.push_back(keyval);
  }
  const gunichar typed = gdk_keyval_to_unicode(keyval);
  const bool printable = typed >= 0x20 && typed != 0x7f;
  if (printable && editsSecret() && readerModifiersHeld_.empty() &&
      !(state & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK))) {
    // The key value and the key's place on the keyboard both tell the character: neither goes.
    keyval = kHiddenKey;
    keycode = 0;
  }
  // The key's text, or its name where it types none (a reader says "Tab").
  char text[32] = {};
  if (const gunichar c = gdk_keyval_to_unicode(keyval); c >= 0x20 && c != 0x7f) {
    g_unichar_to_utf8(c, text);
  } else if (const char* name = gdk_keyval_name(keyval)) {
    g_strlcpy(text, name, sizeof text);
  }
  AtkKeyEventStruct key{};
  key.type = type == GDK_KEY_PRESS ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
  key.state = state;
  key.keyval = keyval;
  key.length = static_cast<gint>(std::strlen(text));
  key.string = text;
  key.keycode = keycode;
  key.timestamp = gdk_event_get_time(event);
  return passKey(key);
}

}  // namespace host
