// A number with a 64-bit significand in software (GNU MPFR), every operation correctly rounded to
// nearest even: the 80-bit extended format's arithmetic on targets whose long double is another
// format. Each value owns its storage, set up once; the operations write into an existing value.
#pragma once

#include <mpfr.h>

#include <cstdint>

namespace mandelbrot {

class CSoftExtended {
public:
    CSoftExtended();
    CSoftExtended(const CSoftExtended& other);
    CSoftExtended& operator=(const CSoftExtended& other);
    ~CSoftExtended();

    friend void Set(CSoftExtended& r, std::int32_t v);
    friend void Set(CSoftExtended& r, double v);
    // Rounded to nearest where long double has more than 64 significant bits.
    friend void Set(CSoftExtended& r, long double v);
    friend void Add(CSoftExtended& r, const CSoftExtended& a, const CSoftExtended& b);
    friend void Sub(CSoftExtended& r, const CSoftExtended& a, const CSoftExtended& b);
    friend void Mul(CSoftExtended& r, const CSoftExtended& a, const CSoftExtended& b);
    friend void Div(CSoftExtended& r, const CSoftExtended& a, const CSoftExtended& b);
    friend void Swap(CSoftExtended& a, CSoftExtended& b);
    friend bool LessEqual(const CSoftExtended& a, const CSoftExtended& b);
    friend double ToDouble(const CSoftExtended& v);
    friend long double ToLongDouble(const CSoftExtended& v);

private:
    mpfr_t value;
};

} // namespace mandelbrot
