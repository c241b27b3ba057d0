// Watches the window's connection to the X display, where it is an X window.
#pragma once

#include <SDL.h>

class CXDisplayWatch {
public:
    // Where the window is an X window, a broken connection to the X server (the server crashed or
    // was stopped, or Xwayland went with its compositor) sets SDL's error text to say so and calls
    // onLost, which ends the program itself. Xlib would otherwise end the process with a line of
    // its own on standard error.
    static void Watch(SDL_Window* window, void (*onLost)());
};
