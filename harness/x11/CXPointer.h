// A pointer of its own into an X display (Xvfb, or the Xvfb a compositor is nested in): its own
// connection, so that another thread can move it while the session reads the screen.
#pragma once

#include "CDisplaySession.h"
#include "CImage.h"
#include "CXConnection.h"
#include "CXInput.h"

#include <memory>

class CXPointer : public CPointer {
public:
    // Connects to the display that `like` is connected to, as it did; nullptr if it cannot.
    // window: the followed window's client area on the screen.
    static std::unique_ptr<CXPointer> Open(const CXConnection& like, const CArea& window);
    bool MoveTo(int x, int y) override;

private:
    CXConnection connection;
    CXInput input{connection};
    CArea window;
};
