// The picture's arithmetic alone: escape counts of the whole 640 x 480 view.
#include "app/Mandelbrot.h"

#include <benchmark/benchmark.h>

namespace {

void WholePicture(benchmark::State& state)
{
    using namespace mandelbrot;
    std::int64_t iterations = 0;
    for (auto _ : state) {
        iterations = 0;
        for (std::int32_t row = 0; row < kHeight; ++row) {
            const double ci = ImagPart(row);
            for (std::int32_t col = 0; col < kWidth; ++col) {
                iterations += EscapeCount(RealPart(col), ci);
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

BENCHMARK(WholePicture)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
