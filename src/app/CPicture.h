// The picture's arithmetic in a number type with a 64-bit significand, rounded to nearest even:
// long double where that is the 80-bit extended format, CSoftExtended elsewhere. The working
// values are set up once and reused for every pixel; the operations write into them.
#pragma once

#include "app/Mandelbrot.h"
#include "app/NativeExtended.h"

#include <cstdint>

namespace mandelbrot {

template <class Real> class CPicture {
public:
    CPicture()
    {
        Set(four, 4);
        Set(width, kWidth);
        Set(shift, 0.7); // the exact value of the double nearest to 0.7
        Set(bailout, 16);
    }

    // Imaginary part of row: (row - 240) * 4 / 640, rounded once to double.
    double ImagPart(std::int32_t row)
    {
        Set(t, row - kHeight / 2);
        Mul(t, t, four);
        Div(t, t, width);
        return ToDouble(t);
    }

    // Real part of column col: (col - 320) * 4 / 640 - 0.7. Valid until the next call.
    const Real& RealPart(std::int32_t col)
    {
        Set(cr, col - kWidth / 2);
        Mul(cr, cr, four);
        Div(cr, cr, width);
        Sub(cr, cr, shift);
        return cr;
    }

    // Escape-time count n in 1..256 of c = cr + i ci; 256 means the point counts as inside.
    std::int32_t EscapeCount(const Real& re, double ci)
    {
        Set(im, ci);
        Set(x, 0);
        Set(y, 0);
        Set(xx, 0);
        Set(yy, 0);
        std::int32_t n = 0;
        for (;;) {
            Sub(t, xx, yy); // x' = (xx - yy) + cr
            Add(next, t, re);
            Add(t, x, x); // y = (x + x) * y + ci, with the previous x
            Mul(t, t, y);
            Add(y, t, im);
            Swap(x, next);
            Mul(xx, x, x);
            Mul(yy, y, y);
            ++n;
            Add(t, xx, yy);
            if (!LessEqual(t, bailout)) { // a sum that is not a number stops it too
                break;
            }
            if (n == kMaxIterations) {
                break;
            }
        }
        return n;
    }

private:
    Real four, width, shift, bailout;
    Real cr, im, x, y, xx, yy, next, t;
};

} // namespace mandelbrot
