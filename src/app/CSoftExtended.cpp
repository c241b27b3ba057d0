// The 64-bit-significand arithmetic on MPFR, rounding every result to nearest even.
#include "app/CSoftExtended.h"

namespace mandelbrot {

namespace {
// Wraps MPFR so that each value has the same 64-bit precision, fixed when it is constructed. MPFR
// rounds a result to the precision of its destination, so each operation rounds once, into r. MPFR
// lets r be an operand too, as in CPicture's Mul(t, t, four).
constexpr mpfr_prec_t kSignificandBits = 64;
} // namespace

CSoftExtended::CSoftExtended()
{
    mpfr_init2(value, kSignificandBits);
    // mpfr_init2 leaves the value not a number; this makes it +0.
    mpfr_set_zero(value, 1);
}

CSoftExtended::CSoftExtended(const CSoftExtended& other)
{
    mpfr_init2(value, kSignificandBits);
    mpfr_set(value, other.value, MPFR_RNDN);
}

CSoftExtended& CSoftExtended::operator=(const CSoftExtended& other)
{
    // Both sides have 64 bits, so the copy is exact, and storage is reused.
    mpfr_set(value, other.value, MPFR_RNDN);
    return *this;
}

CSoftExtended::~CSoftExtended()
{
    mpfr_clear(value);
}

void Set(CSoftExtended& r, std::int32_t v)
{
    mpfr_set_si(r.value, v, MPFR_RNDN);
}

void Set(CSoftExtended& r, double v)
{
    // A double's 53 bits fit, so nothing is rounded.
    mpfr_set_d(r.value, v, MPFR_RNDN);
}

void Set(CSoftExtended& r, long double v)
{
    mpfr_set_ld(r.value, v, MPFR_RNDN);
}

void Add(CSoftExtended& r, const CSoftExtended& a, const CSoftExtended& b)
{
    mpfr_add(r.value, a.value, b.value, MPFR_RNDN);
}

void Sub(CSoftExtended& r, const CSoftExtended& a, const CSoftExtended& b)
{
    mpfr_sub(r.value, a.value, b.value, MPFR_RNDN);
}

void Mul(CSoftExtended& r, const CSoftExtended& a, const CSoftExtended& b)
{
    mpfr_mul(r.value, a.value, b.value, MPFR_RNDN);
}

void Div(CSoftExtended& r, const CSoftExtended& a, const CSoftExtended& b)
{
    mpfr_div(r.value, a.value, b.value, MPFR_RNDN);
}

void Swap(CSoftExtended& a, CSoftExtended& b)
{
    mpfr_swap(a.value, b.value);
}

bool LessEqual(const CSoftExtended& a, const CSoftExtended& b)
{
    // False if either is not a number, which ends CPicture's loop.
    return mpfr_lessequal_p(a.value, b.value) != 0;
}

double ToDouble(const CSoftExtended& v)
{
    return mpfr_get_d(v.value, MPFR_RNDN);
}

long double ToLongDouble(const CSoftExtended& v)
{
    return mpfr_get_ld(v.value, MPFR_RNDN);
}

} // namespace mandelbrot
