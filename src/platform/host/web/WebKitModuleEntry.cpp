/*
 * Gives whoever loads the module a table of the engine's functions, static so the pointer stays
 * good after the call returns.
 */
#include "platform/host/web/WebKitModule.h"

extern "C" __attribute__((visibility("default"))) const host::WebKitModule* qinglan_webkit_module() {
  static const host::WebKitModule module{host::prepareWebKitEngines, host::detachWebKitPages,
                                         host::placeWebKitPages,     host::makeWebKitEngine,
                                         host::clearWebKitCaches,    host::clearWebKitWebsiteData};
  return &module;
}
