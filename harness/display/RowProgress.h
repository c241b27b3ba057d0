// How far the program's pass has come, read from its window: every row of the picture ends in a
// pixel outside the set (never black), so a row is complete once its last pixel is not black.
#pragma once

#include "CDisplaySession.h"

#include <cstdint>

inline bool RowComplete(CDisplaySession& session, int row)
{
    constexpr int kLastColumn = 639;
    std::uint32_t rgb = 0;
    return session.ReadPixel(kLastColumn, row, rgb) && rgb != 0;
}

// The same where a cursor may be over the window, in the pixels read (the wlroots compositors and
// mutter draw it into their output): the next row's first pixel, drawn right after, is not black
// either. Both lie outside the set; no cursor covers both.
inline bool RowCompleteUnderACursor(CDisplaySession& session, int row)
{
    std::uint32_t rgb = 0;
    return RowComplete(session, row) && session.ReadPixel(0, row + 1, rgb) && rgb != 0;
}
