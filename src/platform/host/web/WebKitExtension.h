#pragma once

// What the web engine's module and its extension in the page process agree on.
namespace host {

// The folder beside the engine's module that holds the extension, and the extension's file in it.
inline constexpr const char* kWebKitExtensionFolder = "webkit-extensions";
inline constexpr const char* kWebKitExtensionFile = "qinglan-webkit-guard.so";

// Sent to the engine's context when a request was cancelled for the user or password in its address,
// with whether that address came in a redirect and the page's id ("(bt)").
inline constexpr const char* kRefusedCredentialsMessage = "qinglan.refused-credentials";

// Sent to the engine's context as a page process takes a page, with the extension's build as text and the
// page's id ("(st)"): the module shows and loads nothing of a page whose id it has not heard with its own
// build.
inline constexpr const char* kGuardReadyMessage = "qinglan.guard-ready";
inline constexpr const char* kGuardBuild = QINGLAN_WEBKIT_GUARD_BUILD;

}  // namespace host
