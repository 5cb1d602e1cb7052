#pragma once

// Inside the web engine's module only, shared by the engine's sources: WebKit's types are in this header.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/paint/ScreenFit.h"
#include "platform/host/web/PageCovers.h"
#include "platform/host/web/PageDialogs.h"
#include "platform/host/web/PageGuardCopy.h"
#include "platform/host/web/WebKitEngine.h"
#include "platform/ui/web/URLRequest.h"
#include "platform/ui/web/WebView.h"

namespace host {

class WebKitEngine;

// What the module's pages share: the overlay they lie in, the engine's context and stores, the guard's
// copy and which pages it reported for.
struct Engines {
  GtkOverlay* overlay = nullptr;
  WebKitFolders folders;
  // The module's own: another copy of it in the process keeps its own page processes and guard.
  WebKitWebContext* context = nullptr;
  WebKitNetworkSession* session = nullptr;
  std::vector<WebKitEngine*> live;
  GuardCopy guard;
  // The pages whose guard reported, of this build, by page id: a page shows and loads only while its
  // view's page is one of them.
  std::set<guint64> guardedPages;
  // A page process reported no guard of this build: every page runs headless from then on.
  bool unguarded = false;
};

Engines& engines();

// A page of WebKit behind one ui::WebView: its loads and what its page process says (WebKitEngine.cpp),
// its keys (WebKitEngineKeys), its guard's reports (WebKitEngineGuard) and its place in the window
// (WebKitEnginePlacement).
class WebKitEngine : public ui::WebEngine {
 public:
  explicit WebKitEngine(ui::WebView& owner);

  ~WebKitEngine() override;

  void load(const ui::URLRequest& request) override;
  void loadHTML(const std::string& html, const ui::URL& baseURL) override;
  void reload() override;
  // The engine ends the load a moment later; the view counts it as ended at once, as the phone's does.
  void stop() override;
  bool canGoBack() const override { return webkit_web_view_can_go_back(view_); }
  bool canGoForward() const override { return webkit_web_view_can_go_forward(view_); }
  void goBack() override;
  void goForward() override;
  bool isLoading() const override { return held_ || (!stopped_ && webkit_web_view_is_loading(view_)); }
  std::optional<ui::URL> currentURL() const override;
  std::string title() const override;
  std::string pageText() const override { return pageText_; }

  void evaluateScript(const std::string& script,
                      std::function<void(std::optional<std::string>)> done) override;

  // ---- the keyboard ----

  bool editsSecret() const override { return editsSecret_; }

  bool takesKeys() const override;

  void focusPage(bool forward) override;

  // The page's ends are the window's to pass, not the engine's: it would let the toolkit's focus go nowhere
  // past its last control and keep the keys. A script of the engine's own (apart from the page's scripts,
  // which cannot speak for it) takes a Tab on the page's last control or a Shift+Tab on its first, and says
  // so; the window then moves the focus on to the screen's controls, round the ends.
  void watchPageEnds();

  void markPageTexts();

  static void onPageEnd(WebKitUserContentManager*, JSCValue* value, gpointer data);

  // The focus goes on from the page to the screen's next control (`forward`) or its previous.
  void passEnd(bool forward);

  void unfocusPage() override;

  static void onFocusEnter(GtkEventControllerFocus*, gpointer data);

  static void onFocusLeave(GtkEventControllerFocus*, gpointer data);

  // The toolkit's focus is in the page while the keyboard's is on it, uncovered: after a pop-up over the
  // page (its pick list's sheet) went, the keys are the page's again.
  void keepFocus();

  // ---- placement ----

  void place(const ScreenFit& fit);

  // A page process cancelled a request of page `id` for the user or password in its address. A redirect
  // so cancelled ends the load as a refused navigation does, not as one the person stopped. A page not
  // shown yet (moving into another process) is known by no view: the views loading now take it.
  static void onRefused(guint64 id, bool inRedirect);

  // A page process's guard reported for page `id`, of this build.
  static void onGuardReported(guint64 id);

  // Where the overlay lays the page of `widget` out; nothing for a widget of no page or a page never
  // placed.
  static std::optional<GdkRectangle> placeOf(GtkWidget* widget);

 private:
  struct ScriptCall {
    std::weak_ptr<bool> alive;
    WebKitEngine* engine;
    std::function<void(std::optional<std::string>)> done;
  };
  struct EngineCall {
    std::weak_ptr<bool> alive;
    WebKitEngine* engine;
  };
  // A load asked before the guard reported.
  struct Held {
    ui::URLRequest request;
    std::optional<std::string> html;
  };

  bool pageGuarded() const;

  // A script in the view starts its page process (again, after one ended), whose guard reports as it
  // takes the page, before the script's answer comes back on the same channel: an answer without that
  // report means no guard of this build runs there.
  void probeGuard();

  // The guard of the view's page reported: the load held meanwhile goes.
  void guardReported();

  // The view goes over to the headless engine, with the load held meanwhile (or `instead`, the page
  // this engine must not go on with); this engine is gone then.
  void guardMissing(const std::string& why, std::optional<ui::URLRequest> instead = std::nullopt);

  // Why no guard reported for the view's page process.
  static std::string whyUnreported();

  static void onGuardProbeAnswered(GObject* source, GAsyncResult* result, gpointer data);

  // The page moved into another page process (to another site): its guard reported as that process took
  // the page, before anything of it came, or the page must not show.
  static void onPageIdChanged(WebKitWebView*, GParamSpec*, gpointer data);

  // The page's process ended: the one that takes the page next must report again, whatever id it keeps.
  static void onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data);

  void takeSnapshot();
  // Tells the client of the load's start once, if not yet told: a redirect's question comes after it.
  void tellStart();

  // Reads the finished page's title and text, then tells the view: the engine reports a title only
  // after the load has finished, and the delegate reads it when it hears of the end.
  void finishWithPageRead();

  static void onSnapshot(GObject* source, GAsyncResult* result, gpointer data);

  static void onScriptDone(GObject* source, GAsyncResult* result, gpointer data);

  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data);

  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  // The sheet comes on the client's loop, whose turn lays it out, places the pages and draws.
  static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data);

  static gboolean onShowOptionMenu(WebKitWebView*, WebKitOptionMenu* menu, GdkRectangle*, gpointer data);

  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data);

  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char*, GError* error, gpointer data);

  ui::WebView& owner_;
  std::shared_ptr<bool> alive_;
  WebKitWebView* view_ = nullptr;
  GtkEventController* focus_ = nullptr;  // owned by the view
  bool editsSecret_ = false;             // the page's focused control is a password field
  GCancellable* cancellable_ = nullptr;
  // The view's page went over to the headless engine.
  bool unguarded_ = false;
  std::optional<Held> held_;
  std::shared_ptr<PickList> pickList_;
  std::shared_ptr<PageDialog> pageDialog_;
  // The page's place in the overlay, in the window's toolkit pixels.
  std::optional<GdkRectangle> placed_;
  // The drawn screen's parts in front of the page, shown above it.
  std::unique_ptr<PageCovers> covers_;
  bool failed_ = false;
  bool refusedRedirect_ = false;
  bool stopped_ = false;
  bool startUntold_ = false;
  unsigned loads_ = 0;
  std::string pageTitle_;
  std::string pageText_;
};

}  // namespace host
