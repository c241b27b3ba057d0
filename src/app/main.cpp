// Entry point: opens the window, draws the Mandelbrot set pixel by pixel, then waits for a close.
#include "app/Mandelbrot.h"
#include "display/CScreen.h"
#include "platform/CEvents.h"

#include <cstdlib>

int main(int /*argc*/, char* /*argv*/[])
{
    using namespace mandelbrot;

    screen.Init("Mandelbrot", kWidth, kHeight);
    screen.CreateBuffer();
    screen.Clear(CColor(0, 0, 0, 255));

    for (std::int32_t row = 0; row < kHeight; ++row) {
        const double ci = ImagPart(row);
        for (std::int32_t col = 0; col < kWidth; ++col) {
            const long double cr = RealPart(col);
            screen.SetPixel(col, row, ColorOf(EscapeCount(cr, ci)));
            screen.Present();
            events.Poll();
            if (events.IsQuit()) {
                std::exit(0);
            }
        }
    }

    while (!events.IsQuit()) {
        events.Poll();
        events.Delay(kWaitMs);
    }

    screen.Destroy();
    return 0;
}
