// The floating-point environment the picture is defined in, set by the program itself.
#pragma once

namespace mandelbrot {

// Puts the calling thread's floating-point environment in its default state: every exception
// masked, results rounded to nearest even, and, where the CPU has an x87 unit, its precision
// control at a 64-bit significand. The program does this before any of its global objects is
// constructed, whatever state the process was started with.
void UseDefaultFloatEnvironment();

} // namespace mandelbrot
