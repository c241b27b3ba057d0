// What a check of the program's window saw, for the message of a failure: the pixels drawn that
// differ, the windows over the program's, and a picture of the display, saved.
#pragma once

#include "CDisplaySession.h"
#include "CImage.h"

#include <cstdint>
#include <string>

// For a frame of the program's window (shot) that differs from the picture: how many of its pixels
// drawn so far differ, and the first of them (DrawnPartDifferences); the windows stacked above the
// program's, where the display tells; and the path of a PNG of what the display showed as a whole
// (where it cannot be read whole, the frame itself), saved in the folder MANDELBROT_SEEN_DIR names
// (the current one by default), named after the running test.
std::string WhatWasSeen(CDisplaySession& session, const CImage& shot, const CImage& expected,
                        std::uint32_t black = 0);
// For a failure where no frame of the window was read (the window never appeared): a PNG of what
// the display showed as a whole, saved as above, and its path; or why there is none.
std::string WhatTheDisplayShowed(CDisplaySession& session);
