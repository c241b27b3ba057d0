// How an X server of the harness's is started: its command line, its packages, and the display it
// shows its screen in, where it is a client of another: any display of the window manager table,
// an X server's or a Wayland compositor's. The X session of an entry serves whichever its entry
// names; the recipes are data beside the window manager table (XServerRecipes.cpp).
#pragma once

#include <string>
#include <vector>

struct XServerRecipe {
    const char* name; // as messages and the docs' tables name it
    // The command line; {displayfd} (a descriptor the server writes its display number to, once
    // it takes connections), {auth} (its authority file), {width} and {height} (the screen's
    // size) are filled in at start, as words or within them.
    std::vector<std::string> command;
    std::vector<std::string> packages; // Debian's
    // The entry of the window manager table whose display shows its screen (a window there),
    // started before it and ended after it, its display's environment given to the server:
    // nullptr for a server of its own (Xvfb).
    const char* host = nullptr;
};

// Xvfb, in memory, the server of every X display by default.
extern const XServerRecipe kXvfb;
// Xephyr, nested in an Xvfb of its own: an X server that is itself a client of another, as a
// nested desktop session runs one.
extern const XServerRecipe kXephyr;
// Xwayland in its rootful mode, its whole screen one window of a headless sway: an X desktop
// shown inside a Wayland one.
extern const XServerRecipe kRootfulXwayland;
// Every recipe, Xvfb first (for the docs' table of them).
const std::vector<const XServerRecipe*>& XServerRecipes();
