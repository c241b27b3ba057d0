// How a user's terminal on a Wayland desktop starts a program: with the desktop's environment, the
// session type a Wayland login sets, and SDL's video driver chosen as such a user sets it.
#pragma once

#include "CDisplaySession.h"
#include "CProcess.h"

// The options to start a program with from desktop's terminal, its output and errors captured.
inline CProcess::Options FromWaylandTerminal(const CDisplaySession& desktop)
{
    CProcess::Options options;
    options.env = desktop.ClientEnvironment();
    options.env.insert(options.env.end(),
                       {{"XDG_SESSION_TYPE", "wayland"}, {"SDL_VIDEODRIVER", "wayland"}});
    options.out = CProcess::Stream::Capture;
    options.err = CProcess::Stream::Capture;
    return options;
}
