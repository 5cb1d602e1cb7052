#include "platform/host/window/SessionApplication.h"

#include <gio/gio.h>

#include <cassert>
#include <cstdlib>
#include <string>

namespace host {

namespace {

// The object GApplication exports its interface at: the id with its dots as slashes.
std::string objectPathOf(const std::string& applicationId) {
  std::string path = "/" + applicationId;
  for (char& c : path) {
    if (c == '.') c = '/';
    if (c == '-') c = '_';
  }
  return path;
}

// How long a start waits for the open window to answer: a window busy for longer is taken as hung, and
// this start goes on to the data folder's lock, which then says who holds it.
constexpr int kAnswerMilliseconds = 10000;

// Asks the owner of the id to come forward, with the launch's startup identifiers, so the desktop lets it
// take the focus, and with `link` when there is one; true once it answered.
bool activateOwner(GDBusConnection* bus, const std::string& applicationId, const std::string& link,
                   std::string& problem) {
  GVariantBuilder platformData;
  g_variant_builder_init(&platformData, G_VARIANT_TYPE_VARDICT);
  if (const char* startup = std::getenv("DESKTOP_STARTUP_ID"); startup && *startup)
    g_variant_builder_add(&platformData, "{sv}", "desktop-startup-id", g_variant_new_string(startup));
  if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN"); token && *token)
    g_variant_builder_add(&platformData, "{sv}", "activation-token", g_variant_new_string(token));
  GVariant* parameters = nullptr;
  if (link.empty()) {
    parameters = g_variant_new("(a{sv})", &platformData);
  } else {
    const char* links[] = {link.c_str(), nullptr};
    parameters = g_variant_new("(^asa{sv})", links, &platformData);
  }
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, applicationId.c_str(), objectPathOf(applicationId).c_str(), "org.freedesktop.Application",
      link.empty() ? "Activate" : "Open", parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, kAnswerMilliseconds,
      nullptr, &error);
  if (!reply) {
    problem = std::string("the window that has ") + applicationId + " did not answer (" +
              (error ? error->message : "no reply") + ")";
    if (error) g_error_free(error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace

struct SessionApplication::Impl {
  GApplication* application = nullptr;
  std::function<void()> onActivate;
  std::function<void(const std::vector<std::string>&)> onOpen;

  static void onActivateSignal(GApplication*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->onActivate) self->onActivate();
  }

  // GApplication made each text a GFile; one of a scheme GIO does not know keeps its text as its address.
  static void onOpenSignal(GApplication*, GFile** files, gint count, const gchar*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::vector<std::string> links;
    for (gint i = 0; i < count; ++i) {
      char* uri = g_file_get_uri(files[i]);
      links.emplace_back(uri ? uri : "");
      g_free(uri);
    }
    if (self->onOpen) self->onOpen(links);
  }
};

SessionApplication::SessionApplication(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SessionApplication::Claim SessionApplication::claim(const std::string& applicationId,
                                                    const std::string& link) {
  assert(g_application_id_is_valid(applicationId.c_str()));
  Claim claim;
  auto impl = std::make_unique<Impl>();
  impl->application = g_application_new(applicationId.c_str(), G_APPLICATION_HANDLES_OPEN);
  g_signal_connect(impl->application, "activate", G_CALLBACK(Impl::onActivateSignal), impl.get());
  g_signal_connect(impl->application, "open", G_CALLBACK(Impl::onOpenSignal), impl.get());
  GError* error = nullptr;
  // Without a session bus GApplication registers as a program of its own, with no name: then nothing
  // can hand over, and the data folder's lock is the guard.
  if (!g_application_register(impl->application, nullptr, &error)) {
    claim.problem = error ? error->message : "the session bus refused the name";
    if (error) g_error_free(error);
  } else if (g_application_get_is_remote(impl->application)) {
    GDBusConnection* bus = g_application_get_dbus_connection(impl->application);
    if (bus && activateOwner(bus, applicationId, link, claim.problem)) {
      claim.handedOver = true;
      g_object_unref(impl->application);
      return claim;
    }
  }
  claim.application = std::unique_ptr<SessionApplication>(new SessionApplication(std::move(impl)));
  return claim;
}

SessionApplication::~SessionApplication() {
  g_signal_handlers_disconnect_by_data(impl_->application, impl_.get());
  g_object_unref(impl_->application);
}

void SessionApplication::setOnActivate(std::function<void()> onActivate) {
  impl_->onActivate = std::move(onActivate);
}

void SessionApplication::setOnOpen(std::function<void(const std::vector<std::string>&)> onOpen) {
  impl_->onOpen = std::move(onOpen);
}

}  // namespace host
