// The picture the program must show, computed with its own arithmetic, as 0xRRGGBB pixels.
#pragma once

#include "CImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

CImage ExpectedPicture();

// Describes the first few pixels where two pictures differ; empty when they are equal.
std::string Differences(const CImage& actual, const CImage& expected);

// A frame read from the window during the pass: the pixels in reading order up to the last one
// that is not black (those drawn so far), and how many of them differ from the expected picture.
// `black` is how the screen shows black (it is 0 but where the screen shows colours changed).
struct DrawnPart {
    std::size_t drawn = 0;
    std::size_t wrong = 0;
};
DrawnPart CompareDrawnPart(const CImage& shot, const CImage& expected, std::uint32_t black = 0);
// The part of such a frame that the program has drawn, against the picture, for a failure
// message: how many of its pixels differ, and the first few of them. The part ends at the last
// pixel that shows its colour outside the set, so that a window over the undrawn rows does not
// count as drawn.
std::string DrawnPartDifferences(const CImage& shot, const CImage& expected,
                                 std::uint32_t black = 0);
