// Entry point: opens the window, draws the Mandelbrot set pixel by pixel, then waits for a close.
#include "app/CPicture.h"
#include "app/FloatEnvironment.h"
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

    // Once more before the pass: SDL has loaded its video and GL drivers by now, and a driver can
    // change the environment of the thread that loads it.
    UseDefaultFloatEnvironment();

    CPicture<Extended> picture;
    for (std::int32_t row = 0; row < kHeight; ++row) {
        const double ci = picture.ImagPart(row);
        for (std::int32_t col = 0; col < kWidth; ++col) {
            const Extended& cr = picture.RealPart(col);
            screen.SetPixel(col, row, ColorOf(picture.EscapeCount(cr, ci)));
            screen.Present();
            events.Poll();
            if (events.IsQuit()) {
                std::exit(0);
            }
        }
    }

    // The finished picture once more, a turn of the wait after its last present. A compositing
    // window manager can miss the last of many quick presents and keep showing an older frame,
    // with nothing later to make it look again (GNOME's mutter on X11 does, now and then); a
    // present after it has caught up reaches the screen.
    events.Delay(kWaitMs);
    screen.Present();

    while (!events.IsQuit()) {
        events.Poll();
        if (events.TakeRedraw()) {
            screen.Present();
        }
        events.Delay(kWaitMs);
    }

    screen.Destroy();
    return 0;
}
