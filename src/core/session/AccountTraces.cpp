#include "core/session/AccountTraces.h"

#include <utility>

#include "platform/net/ImageCache.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/WebView.h"

namespace AccountTraces {

void removeAll(std::function<void()> done) {
  auto& settings = store::SettingsStore::standard();
  for (const char* key : kFigureKeys) settings.remove(key);
  if (settings.has(kAvatarKey)) settings.setString(kAvatarKey, "");
  net::ImageCache::sharedImageCache().removeAll();
  settings.setString(kOwnerKey, "");
  ui::WebView::clearWebsiteData(std::move(done));
}

void accountLoggedIn(const std::string& userId) {
  auto& settings = store::SettingsStore::standard();
  const auto owner = settings.string(kOwnerKey);
  const bool nothingLeft = owner && owner->empty();
  if (!nothingLeft && owner != userId) removeAll();
  settings.setString(kOwnerKey, userId);
}

}  // namespace AccountTraces
