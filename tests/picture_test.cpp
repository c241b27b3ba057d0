// The picture's arithmetic and the colour value, without SDL: every test of the arithmetic runs
// for each number type this build has (native long double where it is the 80-bit extended
// format; the software type wherever MPFR is there, which is everywhere but the Windows cross
// build), and where both exist they must agree bit for bit.
#include "FloatDisturbance.h"
#include "app/CPicture.h"
#include "app/FloatEnvironment.h"
#include "app/Mandelbrot.h"
#include "display/CColor.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#if MANDELBROT_TEST_SOFTWARE
#include "app/CSoftExtended.h"
#endif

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

#if LDBL_MANT_DIG == 64 && MANDELBROT_TEST_SOFTWARE
#define MANDELBROT_BOTH_TYPES 1
using NumberTypes = ::testing::Types<long double, CSoftExtended>;
#elif LDBL_MANT_DIG == 64
using NumberTypes = ::testing::Types<long double>;
#else
using NumberTypes = ::testing::Types<CSoftExtended>;
#endif

class TypeNames {
public:
    template <class T> static std::string GetName(int /*index*/)
    {
        return std::is_same_v<T, long double> ? "Native" : "Software";
    }
};

// The double nearest to 0.7, as the picture takes it. Held in a double object: where the compiler
// evaluates in extended precision (GCC on the x87 in standard C++ mode), the literal 0.7 itself
// may carry 64 bits until it is stored, and a cast of it to long double would keep them.
constexpr double kSeven = 0.7;

struct PixelCase {
    int col;
    int row;
    int n;
    std::uint32_t argb;
};

} // namespace

TEST(Color, BytesReadAsArgb8888)
{
    EXPECT_EQ(LittleEndianWord(CColor(255, 0, 0, 255)), 0xFFFF0000U);
    EXPECT_EQ(LittleEndianWord(CColor(0, 0, 0, 255)), 0xFF000000U);
    EXPECT_EQ(LittleEndianWord(CColor(0x11, 0x22, 0x33, 0x44)), 0x44112233U);
    EXPECT_EQ(LittleEndianWord(CColor()), 0xFF000000U);

    const CColor packed(0x80112233U);
    EXPECT_EQ(packed.a, 0x80);
    EXPECT_EQ(packed.r, 0x11);
    EXPECT_EQ(packed.g, 0x22);
    EXPECT_EQ(packed.b, 0x33);
    EXPECT_EQ(LittleEndianWord(packed), 0x80112233U);
}

// Whatever another library did to the environment, the program's reset brings back the rounding
// and precision the picture is defined in, and with them pixel (432, 80), which escapes at 50
// only with a 64-bit significand rounded to nearest.
TEST(FloatEnvironment, DefaultRestoredAfterAnotherLibraryChangedIt)
{
    volatile double one = 1.0;
    volatile double halfUlp = 0x1p-53;
    DisturbFloatEnvironment();
    volatile double sum = one + halfUlp;
    const double disturbed = sum;
    UseDefaultFloatEnvironment();
    ASSERT_EQ(disturbed, 1.0 + 0x1p-52) << "the disturbance did not take: not rounding upward";

    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    sum = one + halfUlp;
    EXPECT_EQ(sum, 1.0) << "a tie rounds to even";
#if LDBL_MANT_DIG == 64
    // The x87 precision control: a 53-bit one would round this sum to 1.
    volatile long double oneL = 1.0L;
    volatile long double tiny = 0x1p-60L;
    volatile long double sumL = oneL + tiny;
    EXPECT_EQ(sumL, 1.0L + 0x1p-60L);
#endif
    CPicture<Extended> picture;
    const double ci = picture.ImagPart(80);
    EXPECT_EQ(picture.EscapeCount(picture.RealPart(432), ci), 50);
}

TEST(Picture, ColourRule)
{
    const struct {
        int n;
        std::uint32_t argb;
    } cases[] = {
        {1, 0xFF010180U},   {2, 0xFF020281U},   {3, 0xFF030381U},   {50, 0xFF323299U},
        {254, 0xFFFEFEFFU}, {255, 0xFFFFFFFFU}, {256, 0xFF000000U},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LittleEndianWord(ColorOf(c.n)), c.argb) << "n = " << c.n;
    }
}

template <class Real> class Arithmetic : public ::testing::Test {
protected:
    CPicture<Real> picture;
};
TYPED_TEST_SUITE(Arithmetic, NumberTypes, TypeNames);

TYPED_TEST(Arithmetic, ViewMapping)
{
    auto& p = this->picture;
    EXPECT_EQ(ToLongDouble(p.RealPart(320)), -static_cast<long double>(kSeven));
    EXPECT_EQ(ToLongDouble(p.RealPart(0)), -2 - static_cast<long double>(kSeven));
    EXPECT_EQ(ToLongDouble(p.RealPart(480)), 1 - static_cast<long double>(kSeven));
    EXPECT_EQ(p.ImagPart(0), -1.5);
    EXPECT_EQ(p.ImagPart(240), 0.0);
    EXPECT_EQ(p.ImagPart(479), 1.49375);
    EXPECT_EQ(p.ImagPart(80), -1.0);
}

TYPED_TEST(Arithmetic, PixelTable)
{
    const PixelCase cases[] = {
        {320, 240, 256, 0xFF000000U}, // c = -0.7, inside the set
        {0, 0, 2, 0xFF020281U},       // the four corners and the left edge escape at once
        {0, 240, 2, 0xFF020281U},     // c = -2.7
        {639, 0, 2, 0xFF020281U},     //
        {0, 479, 2, 0xFF020281U},     //
        {639, 479, 2, 0xFF020281U},   //
        {100, 240, 4, 0xFF040482U},   // c = -2.075
        {480, 240, 13, 0xFF0D0D86U},  // c = 0.3
        {400, 100, 12, 0xFF0C0C86U},  // c = -0.2 - 0.875i
        {432, 80, 50, 0xFF323299U},   // c = 819 * 2^-64 - i
        {432, 400, 50, 0xFF323299U},  // c = 819 * 2^-64 + i
    };
    auto& p = this->picture;
    for (const auto& c : cases) {
        const double ci = p.ImagPart(c.row);
        const int n = p.EscapeCount(p.RealPart(c.col), ci);
        EXPECT_EQ(n, c.n) << "pixel (" << c.col << ", " << c.row << ")";
        EXPECT_EQ(LittleEndianWord(ColorOf(n)), c.argb)
            << "pixel (" << c.col << ", " << c.row << ")";
    }
}

// Column 432 is where 0.7 entering as a double matters: with a 64-bit significand the real part is
// a tiny positive number instead of 0, which lets the orbits near -i and +i escape.
TYPED_TEST(Arithmetic, Column432KeepsTheDoubleSeven)
{
    auto& p = this->picture;
    EXPECT_EQ(ToLongDouble(p.RealPart(432)), std::ldexp(819.0L, -64));
    const double scaled = static_cast<double>(432 - 320) * 4 / 640;
    const double inDouble = scaled - kSeven;
    EXPECT_EQ(inDouble, 0.0);
    TypeParam zero;
    Set(zero, 0);
    EXPECT_EQ(p.EscapeCount(zero, p.ImagPart(80)), 256);
    EXPECT_EQ(p.EscapeCount(zero, p.ImagPart(400)), 256);
}

TYPED_TEST(Arithmetic, WholePictureFacts)
{
    auto& p = this->picture;
    int black = 0;
    int smallest = kMaxIterations;
    int largestEscape = 0;
    long long iterations = 0;
    for (int row = 0; row < kHeight; ++row) {
        const double ci = p.ImagPart(row);
        for (int col = 0; col < kWidth; ++col) {
            const int n = p.EscapeCount(p.RealPart(col), ci);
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

#if MANDELBROT_BOTH_TYPES

// The software type against the FPU's 80-bit format, over the whole picture: every row's
// imaginary part, every column's real part and every pixel's escape count.
TEST(BothTypes, AgreeOnEveryPixel)
{
    CPicture<long double> native;
    CPicture<CSoftExtended> soft;
    int rowsDiffering = 0;
    int columnsDiffering = 0;
    int pixelsDiffering = 0;
    int compared = 0;
    for (int col = 0; col < kWidth; ++col) {
        columnsDiffering +=
            ToLongDouble(native.RealPart(col)) != ToLongDouble(soft.RealPart(col)) ? 1 : 0;
    }
    for (int row = 0; row < kHeight; ++row) {
        const double ci = native.ImagPart(row);
        rowsDiffering += ci != soft.ImagPart(row) ? 1 : 0;
        for (int col = 0; col < kWidth; ++col) {
            const int n = native.EscapeCount(native.RealPart(col), ci);
            const int m = soft.EscapeCount(soft.RealPart(col), ci);
            if (n != m && pixelsDiffering++ < 5) {
                ADD_FAILURE() << "pixel (" << col << ", " << row << "): native " << n
                              << ", software " << m;
            }
            ++compared;
        }
    }
    EXPECT_EQ(columnsDiffering, 0);
    EXPECT_EQ(rowsDiffering, 0);
    EXPECT_EQ(pixelsDiffering, 0);
    EXPECT_EQ(compared, kWidth * kHeight);
}

namespace {

enum class Op { Add, Sub, Mul };

// One operation in the FPU's 80-bit format and in the software type; a description of the case
// when the results differ in any bit (value or sign), else empty.
std::string Mismatch(Op op, long double a, long double b)
{
    CSoftExtended sa;
    CSoftExtended sb;
    CSoftExtended sr;
    Set(sa, a);
    Set(sb, b);
    long double expected = 0;
    switch (op) {
    case Op::Add:
        expected = a + b;
        Add(sr, sa, sb);
        break;
    case Op::Sub:
        expected = a - b;
        Sub(sr, sa, sb);
        break;
    case Op::Mul:
        expected = a * b;
        Mul(sr, sa, sb);
        break;
    }
    const long double got = ToLongDouble(sr);
    if (got == expected && std::signbit(got) == std::signbit(expected)) {
        return "";
    }
    std::ostringstream out;
    out << std::hexfloat << "op " << static_cast<int>(op) << " a = " << a << " b = " << b
        << ": x87 " << expected << ", software " << got;
    return out.str();
}

// A 64-bit significand (top bit set) scaled to [1, 2) times 2^exponent.
long double Make(std::uint64_t significand, int exponent, bool negative)
{
    const long double v =
        std::ldexp(static_cast<long double>(significand | (1ULL << 63)), exponent - 63);
    return negative ? -v : v;
}

} // namespace

// Cases chosen by hand: ties to even, effective subtractions across exponent gaps of 63 to 66
// (where one rounding bit more or less decides), cancellation to exact results and to zero.
TEST(BothTypes, RoundingCornerCases)
{
    constexpr std::uint64_t kOdd = 0x8000000000000001ULL;
    constexpr std::uint64_t kEven = 0x8000000000000002ULL;
    constexpr std::uint64_t kAllOnes = ~0ULL;
    const struct {
        Op op;
        long double a;
        long double b;
    } cases[] = {
        {Op::Add, Make(kOdd, 0, false), Make(0, -64, false)},     // tie, odd: rounds up to even
        {Op::Add, Make(kEven, 0, false), Make(0, -64, false)},    // tie, even: stays
        {Op::Add, Make(kAllOnes, 0, false), Make(0, -64, false)}, // tie carrying into 2^1
        {Op::Sub, Make(kOdd, 0, false), Make(0, -65, false)},     // gap 65, odd larger side
        {Op::Sub, Make(kOdd, 0, false), Make(kOdd, -65, false)},
        {Op::Sub, Make(kOdd, 0, false), Make(kAllOnes, -65, false)},
        {Op::Sub, Make(kEven, 0, false), Make(kAllOnes, -65, false)},
        {Op::Sub, Make(0, 0, false), Make(kAllOnes, -64, false)}, // borrow across 2^0
        {Op::Sub, Make(0, 0, false), Make(0, -64, false)},
        {Op::Sub, Make(0, 0, false), Make(kOdd, -63, false)},
        {Op::Sub, Make(kOdd, 0, false), Make(kOdd, -66, false)},
        {Op::Add, Make(kOdd, 0, false), Make(kOdd, -64, true)}, // effective subtraction by sign
        {Op::Sub, Make(kAllOnes, 0, false), Make(kAllOnes, 0, false)}, // exact zero, +0
        {Op::Sub, Make(kOdd, 0, false), Make(kEven, 0, false)},        // total cancellation
        {Op::Sub, Make(kOdd, 0, false), Make(kAllOnes, -1, false)},    // massive cancellation
        {Op::Mul, Make(kOdd, 0, false), Make(kOdd, 0, false)},         // 2^64 + ..., sticky bit
        {Op::Mul, Make(kAllOnes, 0, false), Make(kAllOnes, 0, false)},
        {Op::Mul, Make(0x8000000080000000ULL, 0, false), Make(0x8000000080000000ULL, 0, true)},
        {Op::Mul, Make(0xC000000000000000ULL, 0, false), Make(0xAAAAAAAAAAAAAAABULL, -2, false)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mismatch(c.op, c.a, c.b), "");
    }
}

// A seeded random sweep: significands with random bits or long runs of ones and zeros, exponent
// gaps from 0 to 70 (most around 64), both signs.
TEST(BothTypes, RandomOperationsMatchTheFpuBitForBit)
{
    std::mt19937_64 random(20261216);
    const auto significand = [&random]() -> std::uint64_t {
        switch (random() % 4) {
        case 0:
            return random();
        case 1:
            return ~0ULL << (random() % 64); // ones, then zeros
        case 2:
            return (1ULL << 63) | (random() % 16); // zeros, then a few low bits
        default:
            return random() | ((1ULL << (random() % 64)) - 1); // random, then ones
        }
    };
    constexpr int kCases = 300000;
    int mismatches = 0;
    for (int i = 0; i < kCases; ++i) {
        const auto op = static_cast<Op>(i % 3);
        const int gap =
            (i % 2 == 0) ? 60 + static_cast<int>(random() % 9) : static_cast<int>(random() % 71);
        const int scale = static_cast<int>(random() % 41) - 20;
        const long double a = Make(significand(), scale, random() % 2 == 0);
        const long double b =
            Make(significand(), op == Op::Mul ? -scale : scale - gap, random() % 2 == 0);
        const std::string mismatch = Mismatch(op, a, b);
        if (!mismatch.empty() && mismatches++ < 5) {
            ADD_FAILURE() << mismatch;
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << kCases;
}

#endif
