// A pointer of its own into a display, for a thread other than the session's (a user's hand): it
// moves to points of the followed window's client area as the window was placed when the pointer
// was made (negative coordinates: left of or above it, on its frame or title bar).
#pragma once

class CPointer {
public:
    CPointer() = default;
    CPointer(const CPointer&) = delete;
    CPointer& operator=(const CPointer&) = delete;
    virtual ~CPointer() = default;
    virtual bool MoveTo(int x, int y) = 0;
};
