// The SDL facade: each operation forwards to the SDL2 function of the same name.
#include "platform/CSDL.h"

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <cerrno>
#endif

#if !defined(_WIN32)
#include <unistd.h>

#include <csignal>
#endif

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

CSDL sdl;

namespace {

// SDL 3's hint (under SDL 2's interface too) for Wayland windows sized in device pixels.
constexpr const char* kScaleToDisplay = "SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY";
// SDL's hint for decorations through libdecor even where the compositor offers to draw them.
constexpr const char* kPreferLibdecor = "SDL_VIDEO_WAYLAND_PREFER_LIBDECOR";

// Sets a hint for SDL, unless the user's environment sets it already.
void SetHintUnlessInEnvironment(const char* name, const char* value)
{
    if (SDL_getenv(name) == nullptr) {
        SDL_SetHintWithPriority(name, value, SDL_HINT_OVERRIDE);
    }
}

// While it lives, SIGINT and SIGTERM end the process at once, as they end any program that does
// not handle them. SDL's own handlers only queue a quit event for the next poll; while SDL itself
// waits for the display (starting video, showing the window, setting up the renderer), a display
// that never answers would keep the program deaf to both for ever. The handlers found are put
// back at the end.
class SignalsEndProcess {
public:
    SignalsEndProcess()
    {
#if !defined(_WIN32)
        struct sigaction action = {};
        action.sa_handler = &SignalsEndProcess::End;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            sigaction(kSignals[i], &action, &saved[i]);
        }
#endif
    }
    ~SignalsEndProcess()
    {
#if !defined(_WIN32)
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            sigaction(kSignals[i], &saved[i], nullptr);
        }
#endif
    }
    SignalsEndProcess(const SignalsEndProcess&) = delete;
    SignalsEndProcess& operator=(const SignalsEndProcess&) = delete;

private:
#if !defined(_WIN32)
    static constexpr std::array<int, 2> kSignals{SIGINT, SIGTERM};
    std::array<struct sigaction, 2> saved{};

    static void End(int signal)
    {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
#endif
};

// While it lives, whatever is written to standard output goes to standard error instead. Standard
// output holds the program's own line and nothing else; SDL 2.0.14's KMS/DRM video driver, probed
// at the start of video when no display answers, prints "The path /dev/dri/ cannot be opened or
// is not available" there (twice) on a machine without a graphics device. Its words still reach
// the user, where diagnostics go.
class StdoutToStderr {
public:
    StdoutToStderr()
    {
#if !defined(_WIN32)
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        if (saved >= 0 && dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            close(saved);
            saved = -1;
        }
#endif
    }
    ~StdoutToStderr()
    {
#if !defined(_WIN32)
        if (saved >= 0) {
            std::fflush(stdout);
            dup2(saved, STDOUT_FILENO);
            close(saved);
        }
#endif
    }
    StdoutToStderr(const StdoutToStderr&) = delete;
    StdoutToStderr& operator=(const StdoutToStderr&) = delete;

private:
#if !defined(_WIN32)
    int saved = -1;
#endif
};

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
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

// SDL's error text for a lost display, with the reason its connection (or a toolkit's) gave.
void SetDisplayLost(const char* reason)
{
    SDL_SetError("The connection to the Wayland display was lost (%s)", reason);
}
#endif

} // namespace

void CSDL::Error(const char* label)
{
    std::printf("Error in %s : %s\n", label, SDL_GetError());
    std::exit(1);
}

void CSDL::Init(std::uint32_t flags)
{
    // The user's choice of video driver, where SDL_VIDEODRIVER sets one: SDL reads a hint of that
    // name from the environment (the name's macro is newer than the oldest SDL the program takes).
    const char* asked = SDL_GetHint("SDL_VIDEODRIVER");
    const bool anyDriver = (flags & SDL_INIT_VIDEO) != 0 && (asked == nullptr || *asked == '\0');
    // The window is 640 x 480 in the desktop's units, as every other window is sized: on a
    // Wayland output scaled by 2 it covers 1280 x 960 device pixels. sdl2-compat (SDL 2's interface
    // over SDL 3) asks SDL 3 to size windows in device pixels instead, which made it 320 x 240
    // there; SDL 2 has no such setting. A user's own choice in the environment stands.
    SetHintUnlessInEnvironment(kScaleToDisplay, "0");
    // Decorations through libdecor from the start, where SDL has it: libdecor asks the compositor
    // to draw them and draws them itself only where the compositor will not. Otherwise SDL shows
    // the window bare, and moves it to libdecor once the compositor answers that the client must
    // decorate it (KWin without a decoration theme, labwc set so): SDL 2.32 then waits on a flag
    // of the bare window that nothing sets any more, and the window never appears.
    SetHintUnlessInEnvironment(kPreferLibdecor, "1");
    // SDL's events start first, with its handlers for SIGINT and SIGTERM (they turn both into a
    // quit event); its video start, which may wait on the display, is interruptible.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        Error("CSDL::Init");
    }
    const SignalsEndProcess interruptible;
    int started = 0;
    {
        const StdoutToStderr diagnostics;
        started = SDL_Init(flags);
    }
    if (started != 0) {
        // With no driver asked for, SDL tried every one it has: there is no display. (SDL 2 falls
        // back to an invisible driver instead, below; SDL 3, under SDL 2's interface, fails here.)
        if (anyDriver) {
            const std::string reason = SDL_GetError();
            SDL_SetError("No display found (%s); check DISPLAY or WAYLAND_DISPLAY", reason.c_str());
        }
        Error("CSDL::Init");
    }
    // Where no display answers, SDL falls back by itself to a video driver that shows nothing and
    // never receives a close: the program would draw unseen and wait forever. That is a failed
    // start, unless such a driver was asked for through SDL_VIDEODRIVER.
    if (anyDriver) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver != nullptr &&
            (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            SDL_SetError("No display found (SDL could only start its invisible \"%s\" video "
                         "driver); check DISPLAY or WAYLAND_DISPLAY",
                         driver);
            Error("CSDL::Init");
        }
    }
}

SDL_Window* CSDL::CreateWindow(const char* title, std::int32_t x, std::int32_t y, std::int32_t w,
                               std::int32_t h, std::uint32_t flags)
{
    const SignalsEndProcess interruptible;
    SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
    if (window == nullptr) {
        Error("CSDL::CreateWindow");
    }
    WatchDisplay(window);
    return window;
}

void CSDL::DestroyWindow(SDL_Window* window)
{
    SDL_DestroyWindow(window);
}

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, std::int32_t index, std::uint32_t flags)
{
    const SignalsEndProcess interruptible;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
    if (renderer == nullptr) {
        Error("CSDL::CreateRenderer");
    }
    // SDL 3, under SDL 2's interface, answers a request for an accelerated renderer with its
    // software one where there is no other (its dummy and offscreen drivers): that is the failure
    // SDL 2 reports itself.
    SDL_RendererInfo info{};
    if ((flags & SDL_RENDERER_ACCELERATED) != 0 && (SDL_GetRendererInfo(renderer, &info) != 0 ||
                                                    (info.flags & SDL_RENDERER_ACCELERATED) == 0)) {
        SDL_SetError("No accelerated renderer here (SDL offered \"%s\")",
                     info.name != nullptr ? info.name : "none");
        Error("CSDL::CreateRenderer");
    }
    return renderer;
}

std::int32_t CSDL::GetNumRenderDrivers()
{
    const int count = SDL_GetNumRenderDrivers();
    return count > 0 ? count : 0;
}

void CSDL::GetRenderDriverInfo(std::int32_t index, SDL_RendererInfo* info)
{
    if (SDL_GetRenderDriverInfo(index, info) != 0) {
        Error("CSDL::GetRenderDriverInfo");
    }
}

std::int32_t CSDL::GL_LoadLibrary(const char* path)
{
    return SDL_GL_LoadLibrary(path);
}

void CSDL::GL_UnloadLibrary()
{
    SDL_GL_UnloadLibrary();
}

void CSDL::GL_SetAttribute(SDL_GLattr attribute, std::int32_t value)
{
    if (SDL_GL_SetAttribute(attribute, value) != 0) {
        Error("CSDL::GL_SetAttribute");
    }
}

void CSDL::DestroyRenderer(SDL_Renderer* renderer)
{
    SDL_DestroyRenderer(renderer);
}

void CSDL::Quit()
{
    SDL_Quit();
}

void CSDL::Delay(std::uint32_t ms)
{
    SDL_Delay(ms);
}

std::int32_t CSDL::PollEvent(SDL_Event* event)
{
    // A connection already broken is not handed to SDL again: libdecor, which decorates the window
    // where the compositor does not, loops for ever on one that still holds unread events.
    if (DisplayLost()) {
        Error("CSDL::PollEvent");
    }
    const std::int32_t taken = SDL_PollEvent(event);
    // SDL's Wayland driver turns a lost connection to the display (the compositor went away) into
    // the same quit event a close brings. That is a failure, not a close.
    if (taken != 0 && event->type == SDL_QUIT && DisplayClosed()) {
        Error("CSDL::PollEvent");
    }
    return taken;
}

void CSDL::WatchDisplay(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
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
            setWriter(&CSDL::OnToolkitLog, nullptr, nullptr);
        }
    }
#else
    static_cast<void>(window);
#endif
}

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
int CSDL::OnToolkitLog(int level, const void* fields, std::size_t count, void* data)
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
        Error("CSDL::PollEvent");
    }
    return defaultLogWriter(level, fields, count, data);
}
#endif

bool CSDL::DisplayLost()
{
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    const int error = waylandError != nullptr ? waylandError(waylandDisplay) : 0;
    if (error != 0) {
        SetDisplayLost(std::strerror(error));
        return true;
    }
#endif
    return false;
}

bool CSDL::DisplayClosed()
{
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (DisplayLost()) {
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
#endif
    return false;
}

void CSDL::SetRenderDrawColor(SDL_Renderer* renderer, std::uint8_t r, std::uint8_t g,
                              std::uint8_t b, std::uint8_t a)
{
    if (SDL_SetRenderDrawColor(renderer, r, g, b, a) != 0) {
        Error("CSDL::SetRenderDrawColor");
    }
}

void CSDL::RenderClear(SDL_Renderer* renderer)
{
    if (SDL_RenderClear(renderer) != 0) {
        Error("CSDL::RenderClear");
    }
}

void CSDL::RenderPresent(SDL_Renderer* renderer)
{
    SDL_RenderPresent(renderer);
}

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, std::uint32_t format, std::int32_t access,
                                 std::int32_t w, std::int32_t h)
{
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, w, h);
    if (texture == nullptr) {
        Error("CSDL::CreateTexture");
    }
    return texture;
}

void CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels,
                         std::int32_t pitch)
{
    if (SDL_UpdateTexture(texture, rect, pixels, pitch) != 0) {
        Error("CSDL::UpdateTexture");
    }
}

void CSDL::DestroyTexture(SDL_Texture* texture)
{
    SDL_DestroyTexture(texture);
}

void CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                      const SDL_Rect* dstrect)
{
    if (SDL_RenderCopy(renderer, texture, srcrect, dstrect) != 0) {
        Error("CSDL::RenderCopy");
    }
}
