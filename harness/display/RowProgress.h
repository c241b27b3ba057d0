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
