// The one way a test gets a display for the program, whatever the window system: the session
// that runs a window manager of the table, started.
#pragma once

#include "CDisplaySession.h"

#include <memory>
#include <string>

// The session of the named window manager (an entry of WindowManager.cpp's table), started; or
// nullptr, with the reason in error.
std::unique_ptr<CDisplaySession> StartDisplaySession(const std::string& windowManager,
                                                     std::string& error);
