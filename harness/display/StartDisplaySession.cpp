// Each kind of display to the session class that drives it.
#include "StartDisplaySession.h"

#include "CNestedWaylandSession.h"
#include "CScreenCastSession.h"
#include "CWlrootsSession.h"
#include "CXSession.h"
#include "CXwaylandSession.h"
#include "WindowManager.h"

namespace {

template <typename Session>
std::unique_ptr<CDisplaySession> Started(const WindowManager& entry, std::string& error)
{
    auto session = std::make_unique<Session>();
    if (!session->Start(entry, error)) {
        return nullptr;
    }
    return session;
}

} // namespace

std::unique_ptr<CDisplaySession> StartDisplaySession(const std::string& windowManager,
                                                     std::string& error)
{
    const WindowManager* entry = FindWindowManager(windowManager);
    if (entry == nullptr) {
        error = "no window manager named " + windowManager;
        return nullptr;
    }
    // From outside, a nested or headless GNOME compositor's window can be closed only through its
    // input: the compositor's shortcut or a click on the title bar; every other display takes the
    // window manager's own close request. Any program can be interrupted.
    const bool throughInput =
        entry->display == DisplayKind::NestedWayland || entry->display == DisplayKind::ScreenCast;
    const bool closedByInput =
        entry->close == CloseBy::ShortcutAltF4 || entry->close == CloseBy::TitleBarButton;
    if ((entry->close != CloseBy::Interrupt && throughInput != closedByInput) ||
        (entry->close == CloseBy::TaskBar && entry->display != DisplayKind::Xwayland)) {
        error = std::string(entry->name) + ": its display cannot close a window that way";
        return nullptr;
    }
    switch (entry->display) {
    case DisplayKind::X11:
        return Started<CXSession>(*entry, error);
    case DisplayKind::Xwayland:
        return Started<CXwaylandSession>(*entry, error);
    case DisplayKind::NestedWayland:
        return Started<CNestedWaylandSession>(*entry, error);
    case DisplayKind::ScreenCast:
        return Started<CScreenCastSession>(*entry, error);
    case DisplayKind::Wlroots:
        return Started<CWlrootsSession>(*entry, error);
    }
    error = "unknown display kind";
    return nullptr;
}
