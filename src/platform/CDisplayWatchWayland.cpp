// The display watch where SDL has its Wayland driver: the client library's error record and the
// socket's state, and the toolkit's last words through GLib's log.
#include "platform/CDisplayWatch.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The window's Wayland connection, where it has one, and the client library's record of the error
// that broke it.
wl_display* waylandDisplay = nullptr;
int (*waylandError)(wl_display*) = nullptr;
int (*waylandFd)(wl_display*) = nullptr;
// A record of a message to GLib's log (GLib's GLogField), and a writer of such messages.
struct LogField {
    const char* key;
    const void* value;
    std::ptrdiff_t length; // or -1: a string ending in its NUL
};
using LogWriter = int (*)(int level, const void* fields, std::size_t count, void* data);
// GLib's own writer, for every other message.
LogWriter defaultLogWriter = nullptr;
// What ends the program when the toolkit says the display is lost.
void (*displayLost)() = nullptr;

// SDL's error text for a lost display, with the reason its connection (or a toolkit's) gave.
void SetDisplayLost(const char* reason)
{
    SDL_SetError("The connection to the Wayland display was lost (%s)", reason);
}

// The program's GLib log writer (a GLogWriterFunc over an array of GLogField): GDK's last message
// before it ends the process is the program's failure; every other message goes on to GLib's own
// writer.
int OnToolkitLog(int level, const void* fields, std::size_t count, void* data)
{
    std::string domain;
    std::string message;
    const auto* field = static_cast<const LogField*>(fields);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* text = static_cast<const char*>(field[i].value);
        std::string value = field[i].length < 0
                                ? std::string(text != nullptr ? text : "")
                                : std::string(text, static_cast<std::size_t>(field[i].length));
        if (std::strcmp(field[i].key, "GLIB_DOMAIN") == 0) {
            domain = std::move(value);
        } else if (std::strcmp(field[i].key, "MESSAGE") == 0) {
            message = std::move(value);
        }
    }
    // GDK's last words before it ends the process all begin so ("Error reading events from
    // display: Broken pipe").
    if (domain == "Gdk" && message.rfind("Error", 0) == 0) {
        SetDisplayLost(message.c_str());
        displayLost();
    }
    return defaultLogWriter(level, fields, count, data);
}

} // namespace

void CDisplayWatch::Watch(SDL_Window* window, void (*onLost)())
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
        return;
    }
    // The Wayland client library SDL already uses, kept loaded while the program runs.
    void* library = SDL_LoadObject("libwayland-client.so.0");
    if (library != nullptr) {
        waylandDisplay = info.info.wl.display;
        waylandError = reinterpret_cast<int (*)(wl_display*)>(
            SDL_LoadFunction(library, "wl_display_get_error"));
        waylandFd =
            reinterpret_cast<int (*)(wl_display*)>(SDL_LoadFunction(library, "wl_display_get_fd"));
    }
    // libdecor's GTK plugin (a desktop's usual one) draws the title bar with GDK, which holds a
    // connection of its own to the display and, when that one breaks, ends the process itself
    // with status 1 and no word to the program. Its one sign before that is a message through
    // GLib's log, whose writer the program sets (GLib leaves that to the program, once). GLib is
    // only looked for, not loaded.
    void* glib = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (glib != nullptr) {
        using SetWriter = void (*)(LogWriter, void*, void (*)(void*));
        const auto setWriter = reinterpret_cast<SetWriter>(dlsym(glib, "g_log_set_writer_func"));
        defaultLogWriter = reinterpret_cast<LogWriter>(dlsym(glib, "g_log_writer_default"));
        if (setWriter != nullptr && defaultLogWriter != nullptr) {
            displayLost = onLost;
            setWriter(&OnToolkitLog, nullptr, nullptr);
        }
    }
}

bool CDisplayWatch::Lost()
{
    const int error = waylandError != nullptr ? waylandError(waylandDisplay) : 0;
    if (error != 0) {
        SetDisplayLost(std::strerror(error));
        return true;
    }
    return false;
}

bool CDisplayWatch::Closed()
{
    if (Lost()) {
        return true;
    }
    // The client library records no error where only a write found the connection broken, yet
    // SDL quits on that too: the socket itself tells, once the compositor has gone.
    if (waylandFd != nullptr) {
        pollfd socket{waylandFd(waylandDisplay), POLLIN, 0};
        if (poll(&socket, 1, 0) > 0 && (socket.revents & (POLLHUP | POLLERR)) != 0) {
            SetDisplayLost(std::strerror(EPIPE));
            return true;
        }
    }
    return false;
}
