// The X display watch on systems with Xlib: the program's own handler for Xlib's fatal I/O errors.
#include "platform/CXDisplayWatch.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Xlib's handler of a broken connection, int (*)(Display*), and its setter; the display is not
// looked at, so it stays an opaque pointer here.
using IOErrorHandler = int (*)(void* display);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler handler);

void (*displayLost)() = nullptr;

int OnIOError(void* /*display*/)
{
    const int error = errno;
    // Ending the program may make another X call on the broken connection, and Xlib calls this
    // again: the line is written already.
    static bool reported = false;
    if (reported) {
        std::fflush(stdout);
        std::_Exit(1);
    }
    reported = true;
    // Xlib finds the connection broken by a failed write or read (a broken pipe, a reset) or by
    // reading its end (errno then still holds an earlier call's "try again", or nothing).
    SDL_SetError("The connection to the X display was lost (%s)",
                 error == EPIPE || error == ECONNRESET ? std::strerror(error)
                                                       : "the X server closed it");
    displayLost();
    std::fflush(stdout);
    std::_Exit(1);
}

} // namespace

void CXDisplayWatch::Watch(SDL_Window* window, void (*onLost)())
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    // Xlib as SDL loaded it; the handler is one for the whole process, which has no other X
    // connection than SDL's (and its OpenGL driver's through it).
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return;
    }
    const auto setHandler = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (setHandler != nullptr) {
        displayLost = onLost;
        setHandler(&OnIOError);
    }
}
