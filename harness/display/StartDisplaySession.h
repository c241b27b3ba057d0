// The way the tests, the runner and the bench get a display for the program, whatever the window
// system: the session that runs a window manager of the table, started by its kind of display.
// (A session class builds another itself only as a part of its own: a nested compositor's Xvfb.)
#pragma once

#include "CDisplaySession.h"

#include <memory>
#include <string>

// The session of the named window manager (an entry of the table, WindowManagers()), started; or
// nullptr, with the reason in error.
std::unique_ptr<CDisplaySession> StartDisplaySession(const std::string& windowManager,
                                                     std::string& error);

// The same, for a caller that drives the session through its own class (an X11 entry's CXSession,
// with this process's X client of the display): nullptr, with the reason, where the entry's kind
// of display is driven by another class.
template <typename Session>
std::unique_ptr<Session> StartDisplaySessionAs(const std::string& windowManager, std::string& error)
{
    std::unique_ptr<CDisplaySession> session = StartDisplaySession(windowManager, error);
    if (session == nullptr) {
        return nullptr;
    }
    if (dynamic_cast<Session*>(session.get()) == nullptr) {
        error = windowManager + "'s display is not driven as this caller drives it";
        return nullptr;
    }
    return std::unique_ptr<Session>(static_cast<Session*>(session.release()));
}
