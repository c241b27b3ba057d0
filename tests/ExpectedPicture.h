// The picture the program must show, computed with its own arithmetic, as 0xRRGGBB pixels.
#pragma once

#include "CImage.h"

CImage ExpectedPicture();

// Describes the first few pixels where two pictures differ; empty when they are equal.
std::string Differences(const CImage& actual, const CImage& expected);
