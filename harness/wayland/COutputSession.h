// A Wayland display whose followed window is read from the compositor's output, as a user sees
// it: each session grabs the output its own way, and finds the window again where it can ask the
// compositor where it is.
#pragma once

#include "CDisplaySession.h"
#include "CImage.h"
#include "COutputReader.h"

#include <cstdint>

class COutputSession : public CDisplaySession {
public:
    bool WindowSize(int& width, int& height) override
    {
        return Relocate() && output.Size(width, height);
    }
    bool ReadPixels(CImage& image) override { return Relocate() && output.ReadPixels(image); }
    // Where the window was last seen: one grab per pixel, the compositor not asked again.
    bool ReadPixel(int x, int y, std::uint32_t& rgb) override
    {
        return output.ReadPixel(x, y, rgb);
    }
    // The compositor's whole output.
    bool ReadScreen(CImage& image) override { return Grab(nullptr, image); }

protected:
    // Asks the compositor again where the window is, where it can be asked (it may have moved);
    // elsewhere the area found first stands: it cannot be measured again once the window draws.
    virtual bool Relocate() { return true; }
    // That area of the output (the whole of it for nullptr).
    virtual bool Grab(const CArea* area, CImage& image) = 0;

    COutputReader output{[this](const CArea* area, CImage& image) { return Grab(area, image); }};
};
