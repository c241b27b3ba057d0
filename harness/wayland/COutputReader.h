// What a Wayland compositor's output shows, read through whatever its session reads it with (the
// X display a nested compositor draws into, grim, mutter's ScreenCast): the output as it was
// before any window, the followed window's area on it, and that area's pixels. The area is either
// told by the compositor, or found where the output has turned black since it was kept empty: a
// window shows black where nothing is drawn yet, over a background that is nowhere black, so as
// soon as it is mapped, the window is there (it must be the program's only window). A kiosk's
// output is black, and its window at a place of its own: there once it shows a drawn pixel.
#pragma once

#include "CImage.h"

#include <cstdint>
#include <functional>
#include <utility>

class COutputReader {
public:
    // Reads that area of the output, or the whole output for nullptr.
    using Grab = std::function<bool(const CArea* area, CImage& image)>;

    explicit COutputReader(Grab reader) : grab(std::move(reader)) {}

    // Reads the whole output and keeps it as the output before any window.
    bool KeepEmpty() { return grab(nullptr, empty); }
    [[nodiscard]] const CImage& Empty() const { return empty; }
    // Follows the area of 640 x 480 or more that has turned black since KeepEmpty; false if
    // there is none yet.
    bool FindNewWindow();
    // Follows the program's 640 x 480 at the output's top left once a pixel there is not black;
    // false while all are.
    bool FindDrawnCorner();
    void Follow(const CArea& area) { followed = area; }
    void Forget() { followed = {}; }
    [[nodiscard]] const CArea& Followed() const { return followed; }

    // The followed area's size and pixels; false while there is none.
    bool Size(int& width, int& height) const;
    bool ReadPixels(CImage& image);
    bool ReadPixel(int x, int y, std::uint32_t& rgb);

private:
    Grab grab;
    CImage empty;
    CArea followed;
};
