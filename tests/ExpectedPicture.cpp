// The expected Mandelbrot picture for the end-to-end tests.
#include "ExpectedPicture.h"

#include "app/CPicture.h"
#include "app/Mandelbrot.h"

#include <algorithm>
#include <sstream>

// Computes the reference picture pixel by pixel and compares captured images with it. Differences
// takes a finished picture and describes its mismatches in text, while CompareDrawnPart takes a
// frame still being drawn and judges only the pixels up to its last non-black one.
CImage ExpectedPicture()
{
    using namespace mandelbrot;
    CImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.rgb.reserve(static_cast<std::size_t>(kWidth) * kHeight);
    CPicture<Extended> picture;
    for (std::int32_t row = 0; row < kHeight; ++row) {
        const double ci = picture.ImagPart(row);
        for (std::int32_t col = 0; col < kWidth; ++col) {
            const CColor c = ColorOf(picture.EscapeCount(picture.RealPart(col), ci));
            // Red goes in the high byte: r = 1, g = 2, b = 3 gives 0x010203.
            image.rgb.push_back((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b);
        }
    }
    return image;
}

std::string Differences(const CImage& actual, const CImage& expected)
{
    std::ostringstream out;
    // The loops below use the actual picture's bounds for both, so unequal sizes must return here.
    if (actual.width != expected.width || actual.height != expected.height) {
        out << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
            << "x" << expected.height;
        return out.str();
    }
    int count = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (actual.At(x, y) != expected.At(x, y)) {
                if (count < 5) {
                    out << " (" << x << ", " << y << "): 0x" << std::hex << actual.At(x, y)
                        << " expected 0x" << expected.At(x, y) << std::dec << ";";
                }
                ++count;
            }
        }
    }
    if (count > 0) {
        out << " " << count << " pixels differ";
    }
    return out.str();
}

DrawnPart CompareDrawnPart(const CImage& shot, const CImage& expected, std::uint32_t black)
{
    DrawnPart part;
    part.drawn = shot.rgb.size();
    while (part.drawn > 0 && shot.rgb[part.drawn - 1] == black) {
        --part.drawn;
    }
    part.wrong = CountDifferent(shot, expected, part.drawn);
    return part;
}

std::string DrawnPartDifferences(const CImage& shot, const CImage& expected, std::uint32_t black)
{
    if (shot.width != expected.width) {
        return "a frame " + std::to_string(shot.width) + " pixels wide, expected " +
               std::to_string(expected.width);
    }
    // The pass draws in reading order: the last pixel that shows its colour outside the set was
    // drawn, and every one before it. What lies beyond is not drawn yet, whatever covers it (a
    // window over the undrawn rows); where no pixel shows its colour, up to the last one not black.
    const std::size_t size = std::min(shot.rgb.size(), expected.rgb.size());
    std::size_t drawn = size;
    while (drawn > 0 &&
           (shot.rgb[drawn - 1] == black || shot.rgb[drawn - 1] != expected.rgb[drawn - 1])) {
        --drawn;
    }
    if (drawn == 0) {
        drawn = std::min(CompareDrawnPart(shot, expected, black).drawn, size);
    }
    std::ostringstream first;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < drawn; ++i) {
        if (shot.rgb[i] != expected.rgb[i] && ++wrong <= 5) {
            const auto width = static_cast<std::size_t>(shot.width);
            first << " (" << i % width << ", " << i / width << ") 0x" << std::hex << shot.rgb[i]
                  << " expected 0x" << expected.rgb[i] << std::dec << ";";
        }
    }
    std::ostringstream out;
    out << wrong << " of the " << drawn << " pixels drawn differ";
    if (wrong > 0) {
        out << "; the first:" << first.str();
    }
    return out.str();
}
