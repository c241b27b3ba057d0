// The expected Mandelbrot picture for the end-to-end tests.
#include "ExpectedPicture.h"

#include "app/CPicture.h"
#include "app/Mandelbrot.h"

#include <sstream>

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
            image.rgb.push_back((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b);
        }
    }
    return image;
}

std::string Differences(const CImage& actual, const CImage& expected)
{
    std::ostringstream out;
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
