#include "snapshot/JpegWriter.h"

#include "platform/Error.h"
#include "platform/ReplacingFile.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace lumivane {

namespace {

// libjpeg's message number, and the system's error where a write failed.
struct JpegFailure {
    int code = 0;
    int systemError = 0;
};

// libjpeg is C: its errors leave through longjmp, never through a C++ throw.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    JpegFailure failure;
};

void jumpOut(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorJump*>(info->err);
    // libjpeg reports a failed fwrite or fflush right away: errno is still theirs.
    errors->failure = {errors->manager.msg_code, errno};
    std::longjmp(errors->jump, 1);
}

void ignoreMessage(j_common_ptr)
{
}

// Only plain data lives in this frame, so the longjmp skips no destructor.
// Returns a code of 0 on success.
JpegFailure compress(std::FILE* out, const Bitmap32& bitmap, int quality, JSAMPLE* rgbRow)
{
    jpeg_compress_struct info;
    ErrorJump errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpOut;
    errors.manager.output_message = ignoreMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return errors.failure;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(bitmap.width());
    info.image_height = static_cast<JDIMENSION>(bitmap.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        bitmap.rgbLine(static_cast<int>(info.next_scanline), rgbRow);
        jpeg_write_scanlines(&info, &rgbRow, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return {};
}

} // namespace

void writeJpeg(const std::string& fileName, const Bitmap32& bitmap, int quality)
{
    ReplacingFile file(fileName);
    std::vector<JSAMPLE> rgbRow(3 * static_cast<std::size_t>(bitmap.width()) + 1);
    const JpegFailure failure = compress(file.stream(), bitmap, quality, rgbRow.data());
    // A full disk says so, as it does for the other formats.
    if (failure.code == JERR_FILE_WRITE && failure.systemError != 0)
        file.fail(failure.systemError);
    if (failure.code != 0)
        throw Error("JPEG error #" + std::to_string(failure.code));
    file.commit();
}

void writeJpeg(const std::string& fileName, const Bitmap32& bitmap)
{
    writeJpeg(fileName, bitmap, desktopJpegQuality);
}

} // namespace lumivane
