// Keeps windows that stop answering for a while (long report runs) in
// their own appearance instead of the desktop's "not responding" ghost.
#pragma once

// Call before any window is shown. Desktops under X11 and Wayland draw no
// ghost windows, so there is nothing to switch off there.
void DisableProcessWindowsGhosting();
