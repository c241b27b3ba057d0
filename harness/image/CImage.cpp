// PNG files through libpng's simplified API, PPM text, and the comparison of two screens.
#include "CImage.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <sstream>

bool KeepFirstRows(CImage& image, int rows)
{
    if (rows >= 0 && rows < image.height) {
        image.height = rows;
        image.rgb.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(image.width));
    }
    return true;
}

std::size_t CountDifferent(const CImage& a, const CImage& b, std::size_t upTo)
{
    const std::size_t end = std::min({upTo, a.rgb.size(), b.rgb.size()});
    std::size_t differ = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (a.rgb[i] != b.rgb[i]) {
            ++differ;
        }
    }
    return differ;
}

// Turns pictures into one packed 0xRRGGBB integer per pixel, writes them out again, and answers
// two questions about them. ParsePpm and ReadPng build each pixel from three bytes, red highest,
// and WritePng takes it apart in the same order. NewlyBlack and ShowsBackground only read the
// pixels and count just the value 0 as black, so 0x010101 does not qualify. No state is shared
// between calls.
bool NewlyBlack(const CImage& before, const CImage& now, CArea& area)
{
    if (before.width != now.width || before.height != now.height) {
        return false;
    }
    // The bounds start inverted, so the first hit sets all four, and maxX still at -1 afterwards
    // means there was no hit.
    int minX = now.width;
    int minY = now.height;
    int maxX = -1;
    int maxY = -1;
    for (int y = 0; y < now.height; ++y) {
        for (int x = 0; x < now.width; ++x) {
            if (now.At(x, y) == 0 && before.At(x, y) != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        return false;
    }
    // Both ends are inclusive, hence the + 1: hits from x = 10 to x = 19 give a width of 10.
    area = {minX, minY, maxX - minX + 1, maxY - minY + 1};
    return true;
}

bool ShowsBackground(const CImage& image)
{
    const auto black = std::count(image.rgb.begin(), image.rgb.end(), 0U);
    return !image.rgb.empty() && static_cast<std::size_t>(black) * 100 <= image.rgb.size();
}

bool ParsePpm(const std::string& ppm, CImage& image)
{
    std::istringstream in(ppm);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 ||
        width <= 0 || height <= 0) {
        return false;
    }
    // For "P6\n2 1\n255\n" the stream stops at offset 10, behind the last digit, so the samples
    // start at 11.
    const auto start = static_cast<std::size_t>(in.tellg()) + 1; // one blank after the header
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Checked before image is changed, so a short text leaves it as it was; bytes beyond the last
    // pixel are ignored.
    if (ppm.size() < start + count * 3) {
        return false;
    }
    image.width = width;
    image.height = height;
    image.rgb.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + start + i * 3);
        image.rgb[i] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return true;
}

bool WritePng(const std::string& path, const CImage& image, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;

    std::vector<png_byte> bytes;
    bytes.reserve(image.rgb.size() * 3);
    for (const std::uint32_t p : image.rgb) {
        bytes.push_back(static_cast<png_byte>(p >> 16));
        bytes.push_back(static_cast<png_byte>(p >> 8));
        bytes.push_back(static_cast<png_byte>(p));
    }
    if (png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr) == 0) {
        error = png.message;
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, CImage& image, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        error = png.message;
        return false;
    }
    // Has to be set before PNG_IMAGE_SIZE, which computes the buffer size from it; libpng then
    // converts the file's pixels to three bytes each.
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) == 0) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.clear();
    image.rgb.reserve(bytes.size() / 3);
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        image.rgb.push_back((std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) |
                            std::uint32_t{bytes[i + 2]});
    }
    return true;
}
