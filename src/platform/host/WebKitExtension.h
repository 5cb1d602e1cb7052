#pragma once

// What the web engine's module and its extension in the page process agree on.
namespace host {

// The folder beside the engine's module that holds the extension, and the extension's file in it.
inline constexpr const char* kWebKitExtensionFolder = "webkit-extensions";
inline constexpr const char* kWebKitExtensionFile = "qinglan-webkit-guard.so";

// Sent to the page's view when a request was cancelled for the user or password in its address; its
// boolean says whether that address came in a redirect.
inline constexpr const char* kRefusedCredentialsMessage = "qinglan.refused-credentials";

// Sent to each page's view as its page process takes the page, with the extension's build as text: the
// module shows no page before its view has heard it from an extension of its own build.
inline constexpr const char* kGuardReadyMessage = "qinglan.guard-ready";
inline constexpr const char* kGuardBuild = QINGLAN_WEBKIT_GUARD_BUILD;

}  // namespace host
