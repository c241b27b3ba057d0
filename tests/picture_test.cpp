// The picture's arithmetic and the colour value, without SDL.
#include "app/Mandelbrot.h"
#include "display/CColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace mandelbrot;

namespace {

// The colour's bytes read as one little-endian 32-bit word, whatever the host's byte order.
std::uint32_t LittleEndianWord(const CColor& c)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &c, 4);
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

struct PixelCase {
    int col;
    int row;
    int n;
    std::uint32_t argb;
};

} // namespace

TEST(Color, BytesReadAsArgb8888)
{
    EXPECT_EQ(LittleEndianWord(CColor(255, 0, 0, 255)), 0xFFFF0000u);
    EXPECT_EQ(LittleEndianWord(CColor(0, 0, 0, 255)), 0xFF000000u);
    EXPECT_EQ(LittleEndianWord(CColor(0x11, 0x22, 0x33, 0x44)), 0x44112233u);
    EXPECT_EQ(LittleEndianWord(CColor()), 0xFF000000u);

    const CColor packed(0x80112233u);
    EXPECT_EQ(packed.a, 0x80);
    EXPECT_EQ(packed.r, 0x11);
    EXPECT_EQ(packed.g, 0x22);
    EXPECT_EQ(packed.b, 0x33);
    EXPECT_EQ(LittleEndianWord(packed), 0x80112233u);
}

TEST(Picture, ColourRule)
{
    const struct {
        int n;
        std::uint32_t argb;
    } cases[] = {
        {1, 0xFF010180u},   {2, 0xFF020281u},   {3, 0xFF030381u},   {50, 0xFF323299u},
        {254, 0xFFFEFEFFu}, {255, 0xFFFFFFFFu}, {256, 0xFF000000u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LittleEndianWord(ColorOf(c.n)), c.argb) << "n = " << c.n;
    }
}

TEST(Picture, ViewMapping)
{
    EXPECT_EQ(RealPart(320), -static_cast<long double>(0.7));
    EXPECT_EQ(RealPart(0), -2 - static_cast<long double>(0.7));
    EXPECT_EQ(ImagPart(0), -1.5);
    EXPECT_EQ(ImagPart(240), 0.0);
    EXPECT_EQ(ImagPart(479), 1.49375);
}

TEST(Picture, PixelTable)
{
    const PixelCase cases[] = {
        {320, 240, 256, 0xFF000000u}, // c = -0.7, inside the set
        {0, 0, 2, 0xFF020281u},       // the four corners and the left edge escape at once
        {0, 240, 2, 0xFF020281u},     // c = -2.7
        {639, 0, 2, 0xFF020281u},     //
        {0, 479, 2, 0xFF020281u},     //
        {639, 479, 2, 0xFF020281u},   //
        {100, 240, 4, 0xFF040482u},   // c = -2.075
        {480, 240, 13, 0xFF0D0D86u},  // c = 0.3
        {400, 100, 12, 0xFF0C0C86u},  // c = -0.2 - 0.875i
        {432, 80, 50, 0xFF323299u},   // c = 819 * 2^-64 - i
        {432, 400, 50, 0xFF323299u},  // c = 819 * 2^-64 + i
    };
    for (const auto& c : cases) {
        const int n = EscapeCount(RealPart(c.col), ImagPart(c.row));
        EXPECT_EQ(n, c.n) << "pixel (" << c.col << ", " << c.row << ")";
        EXPECT_EQ(LittleEndianWord(ColorOf(n)), c.argb)
            << "pixel (" << c.col << ", " << c.row << ")";
    }
}

// Column 432 is where 0.7 entering as a double matters: in extended precision the real part is a
// tiny positive number instead of 0, which lets the orbits near -i and +i escape.
TEST(Picture, Column432KeepsTheDoubleSeven)
{
    EXPECT_EQ(RealPart(432), std::ldexp(819.0L, -64));
    const double inDouble = static_cast<double>(432 - 320) * 4 / 640 - 0.7;
    EXPECT_EQ(inDouble, 0.0);
    EXPECT_EQ(EscapeCount(0.0L, ImagPart(80)), 256);
    EXPECT_EQ(EscapeCount(0.0L, ImagPart(400)), 256);
}

TEST(Picture, WholePictureFacts)
{
    int black = 0;
    int smallest = kMaxIterations;
    int largestEscape = 0;
    long long iterations = 0;
    for (int row = 0; row < kHeight; ++row) {
        const double ci = ImagPart(row);
        for (int col = 0; col < kWidth; ++col) {
            const int n = EscapeCount(RealPart(col), ci);
            iterations += n;
            smallest = std::min(smallest, n);
            if (n == kMaxIterations) {
                ++black;
            } else {
                largestEscape = std::max(largestEscape, n);
            }
        }
    }
    EXPECT_EQ(black, 39047);
    EXPECT_EQ(smallest, 2);
    EXPECT_LE(largestEscape, 254);
    EXPECT_EQ(iterations, 11367758);
}
