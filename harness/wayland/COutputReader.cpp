// A compositor's output, read through the session's grab.
#include "COutputReader.h"

#include <algorithm>

// Compares the whole output with the one kept by KeepEmpty. Failure leaves the followed area as it
// was, so a caller must Forget the old one first.
bool COutputReader::FindNewWindow()
{
    CImage now;
    CArea area;
    if (!grab(nullptr, now) || !NewlyBlack(empty, now, area) || area.width < 640 ||
        area.height < 480) {
        return false;
    }
    followed = area;
    return true;
}

bool COutputReader::FindDrawnCorner()
{
    const CArea corner{0, 0, 640, 480};
    CImage now;
    if (!grab(&corner, now) ||
        std::all_of(now.rgb.begin(), now.rgb.end(), [](std::uint32_t rgb) { return rgb == 0U; })) {
        return false;
    }
    followed = corner;
    return true;
}

bool COutputReader::Size(int& width, int& height) const
{
    width = followed.width;
    height = followed.height;
    return width > 0;
}

bool COutputReader::ReadPixels(CImage& image)
{
    return followed.width > 0 && grab(&followed, image);
}

bool COutputReader::ReadPixel(int x, int y, std::uint32_t& rgb)
{
    CImage one;
    const CArea pixel{followed.left + x, followed.top + y, 1, 1};
    // Coordinates count from the window's corner: with 640 wide at left 100, x 639 reads output
    // column 739 and x 640 is refused.
    if (x < 0 || y < 0 || x >= followed.width || y >= followed.height || !grab(&pixel, one)) {
        return false;
    }
    rgb = one.rgb[0];
    return true;
}
