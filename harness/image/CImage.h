// An RGB picture read from the screen or from a PNG file: 0xRRGGBB per pixel, row-major.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

struct CImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;

    [[nodiscard]] std::uint32_t At(int x, int y) const
    {
        return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
    }
};

// How many of the first `upTo` pixels, in reading order, differ between two images (as far as
// both reach).
std::size_t CountDifferent(const CImage& a, const CImage& b,
                           std::size_t upTo = std::numeric_limits<std::size_t>::max());

// Cuts an image down to its first `rows` rows (where it has more); always true, for use in a
// condition.
bool KeepFirstRows(CImage& image, int rows);

// A rectangle of an image.
struct CArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The bounds of the pixels that are black in now and were not in before (a picture of the same
// size): where a window has appeared, its contents not yet drawn. False if there are none.
bool NewlyBlack(const CImage& before, const CImage& now, CArea& area);
// Whether the image shows a desktop's background, before any window: at most one pixel in a
// hundred black (a pointer's outline may be), where an output not drawn yet is black all over.
bool ShowsBackground(const CImage& image);

// Reads a binary PPM of 8-bit samples ("P6\n<width> <height>\n255\n", then RGB bytes), as
// screenshot tools write it; false if the text is not one.
bool ParsePpm(const std::string& ppm, CImage& image);

// Writes an 8-bit RGB PNG with libpng; false (and a reason in error) on failure.
bool WritePng(const std::string& path, const CImage& image, std::string& error);
// Reads an 8-bit RGB or RGBA PNG with libpng (alpha dropped); false on failure.
bool ReadPng(const std::string& path, CImage& image, std::string& error);
