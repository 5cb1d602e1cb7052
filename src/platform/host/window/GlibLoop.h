#pragma once

namespace host {

// Makes the main run loop wait on GLib's default context too, so the toolkit's events, frames and
// sources run on the one thread and loop that runs every screen. Takes the context for this thread.
void pollGlibWithMainRunLoop();
// Stops polling GLib (the window is gone).
void stopPollingGlib();

}  // namespace host
