// What a library loaded into the process can do to the floating-point environment: round upward
// and, where there is an x87 unit, cut its precision control to a 53-bit significand.
#pragma once

#include <cfenv>

inline void DisturbFloatEnvironment()
{
    std::fesetround(FE_UPWARD);
#if defined(__i386__) || defined(__x86_64__)
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control = static_cast<unsigned short>((control & ~0x300U) | 0x200U); // precision: double
    __asm__ volatile("fldcw %0" : : "m"(control));
#endif
}
