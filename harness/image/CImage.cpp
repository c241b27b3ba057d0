// PNG files through libpng's simplified API.
#include "CImage.h"

#include <png.h>

#include <cstring>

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
