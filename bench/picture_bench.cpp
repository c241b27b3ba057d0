// The picture's arithmetic alone: escape counts of the whole 640 x 480 view, in each number type
// this target has (native long double where it is the 80-bit extended format, and MPFR).
#include "app/CPicture.h"
#include "app/CSoftExtended.h"
#include "app/Mandelbrot.h"

#include <benchmark/benchmark.h>

#include <cfloat>

namespace {

template <class Real> void WholePicture(benchmark::State& state)
{
    using namespace mandelbrot;
    CPicture<Real> picture;
    std::int64_t iterations = 0;
    for (auto _ : state) {
        iterations = 0;
        for (std::int32_t row = 0; row < kHeight; ++row) {
            const double ci = picture.ImagPart(row);
            for (std::int32_t col = 0; col < kWidth; ++col) {
                iterations += picture.EscapeCount(picture.RealPart(col), ci);
            }
        }
        benchmark::DoNotOptimize(iterations);
    }
    state.counters["iterations"] = static_cast<double>(iterations);
    // Seconds per escape-time round, shown by Google Benchmark with an SI prefix (n = ns).
    state.counters["per_iteration"] = benchmark::Counter(
        static_cast<double>(iterations),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

#if LDBL_MANT_DIG == 64
BENCHMARK_TEMPLATE(WholePicture, long double)
    ->Name("WholePicture/native")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
#endif
BENCHMARK_TEMPLATE(WholePicture, mandelbrot::CSoftExtended)
    ->Name("WholePicture/software")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
