// Watches the window's connection to the display for a loss that SDL reports as a close.
#pragma once

#include <SDL.h>

class CDisplayWatch {
public:
    // Keeps what Lost checks: the window's Wayland connection, where it has one, and the message
    // a toolkit drawing its title bar leaves before it ends the process on a lost display (then
    // onLost, which ends the program itself, is called).
    static void Watch(SDL_Window* window, void (*onLost)());
    // Whether the window system's connection is gone (SDL reports that as a quit event on
    // Wayland); sets SDL's error text to say so.
    static bool Lost();
    // Lost, or the compositor has closed its end of the connection.
    static bool Closed();
};
