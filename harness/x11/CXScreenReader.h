// Pixels read back from an X display as 0xRRGGBB: an area of the screen as the screen shows it
// (under a compositing manager, the composited picture), or a window's own contents, whatever the
// screen shows of them.
#pragma once

#include "CImage.h"
#include "CXConnection.h"

#include <cstdint>

class CXScreenReader {
public:
    explicit CXScreenReader(CXConnection& connection) : x(connection) {}

    // False if the area is not wholly on the screen.
    bool ReadScreen(const CArea& area, CImage& image);
    // The whole client area of window; false for 0 or a window gone.
    bool ReadWindow(XWindowId window, CImage& image);
    bool ReadWindowPixel(XWindowId window, int left, int top, std::uint32_t& rgb);

private:
    CXConnection& x;
};
