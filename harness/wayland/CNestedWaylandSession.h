// A desktop's Wayland compositor (a NestedWayland entry of the window manager table: GNOME's
// mutter, KDE's KWin, weston) as a native Wayland desktop for the program: nested in a private X
// display (Xvfb), so that its output, the screen the user sees, can be read from there. The program
// connects with WAYLAND_DISPLAY alone, as on a Wayland session without Xwayland, and SDL opens its
// window through its Wayland driver. A Wayland window's title is not visible from outside the
// compositor: the followed window is found as the entry says, either as the area of the output
// that turned black (a new window's undrawn contents) since it started, which must be the
// program's only window, or by asking KWin.
#pragma once

#include "CImage.h"
#include "CKWinScript.h"
#include "COutputSession.h"
#include "CProcess.h"
#include "CXSession.h"
#include "WindowManager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CNestedWaylandSession : public COutputSession {
public:
    ~CNestedWaylandSession() override;

    // Starts Xvfb and the compositor nested in it, one 1024 x 768 output.
    bool Start(const WindowManager& entry, std::string& error) override;
    void Stop() override;

    // Waits until the window shows in the compositor's output: a black area of 640 x 480 or more,
    // or KWin's window with this title.
    bool WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                       CProcess* owner) override;
    // The entry's close shortcut into the compositor, as a user closes the focused window, or a
    // click on the title bar's close button, as the entry says.
    void RequestClose() override;
    // The app_id, as KWin tells it; false where the compositor cannot be asked.
    bool WindowClass(std::string& name) override;
    // Through XTest into the X display the compositor is nested in, which passes it on.
    std::unique_ptr<CPointer> NewPointer() override;
    // Xvfb's and the compositor's (both are kept in the X display's folder).
    std::string Logs() override { return x.Logs(); }

private:
    // Finds the window as the entry says, and keeps its place.
    bool Locate(const std::string& title);
    // KWin is asked again.
    bool Relocate() override { return kwin == nullptr || Locate(followedTitle); }
    // From the X display the compositor is nested in.
    bool Grab(const CArea* area, CImage& image) override;

    CXSession x;
    std::unique_ptr<CKWinScript> kwin; // where KWin is asked
    std::string followedTitle;
    std::string windowClass;
    CloseBy close = CloseBy::Shortcut;
    std::vector<std::string> closeKeys;
};
