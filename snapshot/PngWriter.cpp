#include "snapshot/PngWriter.h"

#include "platform/Error.h"
#include "platform/ReplacingFile.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace lumivane {

namespace {

// libpng is C: its errors leave through longjmp, never through a C++ throw.
struct ErrorJump {
    std::jmp_buf jump;
    char message[256] = {};
};

void jumpOut(png_structp png, png_const_charp message)
{
    auto* errors = static_cast<ErrorJump*>(png_get_error_ptr(png));
    std::strncpy(errors->message, message, sizeof errors->message - 1);
    std::longjmp(errors->jump, 1);
}

void ignoreWarning(png_structp, png_const_charp)
{
}

// Only plain data lives in this frame, so the longjmp skips no destructor.
// Returns false with the message filled in when libpng failed.
bool compress(std::FILE* out, const Bitmap32& bitmap, png_byte* rgbRow, ErrorJump& errors)
{
    png_structp png
        = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, jumpOut, ignoreWarning);
    if (!png) {
        std::strcpy(errors.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (setjmp(errors.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (!info)
        png_error(png, "out of memory");
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width()),
        static_cast<png_uint_32>(bitmap.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < bitmap.height(); ++y) {
        bitmap.rgbLine(y, rgbRow);
        png_write_row(png, rgbRow);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void writePng(const std::string& fileName, const Bitmap32& bitmap)
{
    ReplacingFile file(fileName);
    std::vector<png_byte> rgbRow(3 * static_cast<std::size_t>(bitmap.width()) + 1);
    ErrorJump errors;
    if (!compress(file.stream(), bitmap, rgbRow.data(), errors))
        throw Error(std::string("PNG error: ") + errors.message);
    file.commit();
}

} // namespace lumivane
