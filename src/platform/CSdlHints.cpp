// The hints the program gives SDL before it starts.
#include "platform/CSdlHints.h"

#include <SDL.h>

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

} // namespace

void CSdlHints::SetDefaults()
{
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
}
