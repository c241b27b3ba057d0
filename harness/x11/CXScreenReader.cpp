// XGetImage, and its pixels turned into 0xRRGGBB.
#include "CXScreenReader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Copies pixels out of a drawable with XGetImage and repacks them as 0xRRGGBB, row by row from the
// top left. ReadScreen reads from the root window and the other two methods from a given window;
// all of them go through Read, which converts each pixel with RgbAt by the image's own colour
// masks.
int MaskShift(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

std::uint32_t RgbAt(XImage* shot, int col, int row)
{
    const unsigned long p = XGetPixel(shot, col, row);
    // The mask isolates one channel and the shift moves it down to bit 0: with a red mask of
    // 0xff0000 the shift is 16, and pixel 0x123456 gives 0x12. The packing below expects channels
    // of 8 bits.
    const auto r = static_cast<std::uint32_t>((p & shot->red_mask) >> MaskShift(shot->red_mask));
    const auto g =
        static_cast<std::uint32_t>((p & shot->green_mask) >> MaskShift(shot->green_mask));
    const auto b = static_cast<std::uint32_t>((p & shot->blue_mask) >> MaskShift(shot->blue_mask));
    return (r << 16) | (g << 8) | b;
}

// That area of drawable as 0xRRGGBB; false if the server gives no image.
bool Read(Display* display, Drawable drawable, const CArea& area, CImage& image)
{
    XImage* shot =
        XGetImage(display, drawable, area.left, area.top, static_cast<unsigned int>(area.width),
                  static_cast<unsigned int>(area.height), AllPlanes, ZPixmap);
    if (shot == nullptr) {
        return false;
    }
    image.width = shot->width;
    image.height = shot->height;
    image.rgb.resize(static_cast<std::size_t>(shot->width) *
                     static_cast<std::size_t>(shot->height));
    std::size_t i = 0;
    for (int row = 0; row < shot->height; ++row) {
        for (int col = 0; col < shot->width; ++col) {
            image.rgb[i++] = RgbAt(shot, col, row);
        }
    }
    // XGetImage hands the image to its caller; this frees the structure and its pixel data.
    XDestroyImage(shot);
    return true;
}

} // namespace

bool CXScreenReader::ReadScreen(const CArea& area, CImage& image)
{
    return x.OnScreen(area) && Read(x.Get(), x.Root(), area, image);
}

bool CXScreenReader::ReadWindow(XWindowId window, CImage& image)
{
    XWindowAttributes attributes;
    // The size is asked for on each call, so a window resized since the last read is read at its
    // new size.
    return window != 0 && XGetWindowAttributes(x.Get(), window, &attributes) != 0 &&
           Read(x.Get(), window, {0, 0, attributes.width, attributes.height}, image);
}

bool CXScreenReader::ReadWindowPixel(XWindowId window, int left, int top, std::uint32_t& rgb)
{
    CImage one;
    if (window == 0 || !Read(x.Get(), window, {left, top, 1, 1}, one)) {
        return false;
    }
    rgb = one.rgb[0];
    return true;
}
