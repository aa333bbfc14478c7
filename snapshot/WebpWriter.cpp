/*
 * Encodes a Bitmap32 as a lossy WebP in memory and only then writes the bytes through
 * ReplacingFile. The target therefore changes only after a successful encode and commit. Two small
 * wrappers own the libwebp picture and the memory writer, so their buffers are freed on every
 * exit, including the exceptions thrown by `fail`. The steps go in a fixed order: check the
 * configuration, allocate the ARGB plane, copy the pixels with opaque alpha, encode into memory,
 * and write the file.
 */
#include "snapshot/WebpWriter.h"

#include "platform/Error.h"
#include "platform/ReplacingFile.h"

#include <webp/encode.h>

namespace lumivane {

namespace {

// WebPPicture frees its buffers only when told to.
class Picture {
public:
    Picture()
    {
        // WebPPictureInit returns false when the header and the linked library disagree on ABI
        // version. The constructor throws before anything is allocated, so the destructor has
        // nothing to free.
        if (!WebPPictureInit(&m_picture))
            throw Error("WebP error: libwebp version mismatch");
    }
    ~Picture() { WebPPictureFree(&m_picture); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    WebPPicture* get() { return &m_picture; }

private:
    WebPPicture m_picture;
};

class Memory {
public:
    Memory() { WebPMemoryWriterInit(&m_writer); }
    ~Memory() { WebPMemoryWriterClear(&m_writer); }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    WebPMemoryWriter* get() { return &m_writer; }

private:
    WebPMemoryWriter m_writer;
};

// The number shown is the enum value libwebp left in `picture.error_code` after the failed
// allocation or encode.
[[noreturn]] void fail(const WebPPicture& picture)
{
    throw Error("WebP error #" + std::to_string(static_cast<int>(picture.error_code)));
}

} // namespace

void writeWebp(const std::string& fileName, const Bitmap32& bitmap, int quality)
{
    WebPConfig config;
    // The quality is checked before any pixel memory is taken. A value the preset or the
    // validation rejects ends here with the quality quoted in the message.
    if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, static_cast<float>(quality))
        || !WebPValidateConfig(&config))
        throw Error("WebP error: quality " + std::to_string(quality) + " is not accepted");
    Picture picture;
    // With use_argb set, WebPPictureAlloc allocates a 32-bit ARGB plane of width × height instead
    // of YUV planes, and the encoder converts it itself.
    picture.get()->use_argb = 1;
    picture.get()->width = bitmap.width();
    picture.get()->height = bitmap.height();
    // The bitmap's words are already 0x00RRGGBB; the unused byte becomes opaque alpha.
    if (!WebPPictureAlloc(picture.get()))
        fail(*picture.get());
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint32_t* line = bitmap.scanLine(y);
        // argb_stride counts pixels, not bytes, so a row starts y × stride words in. The size_t
        // cast keeps that product from overflowing int on tall, wide images.
        std::uint32_t* argb
            = picture.get()->argb + static_cast<std::size_t>(y) * picture.get()->argb_stride;
        for (int x = 0; x < bitmap.width(); ++x)
            argb[x] = 0xFF000000u | line[x];
    }
    Memory memory;
    // WebPMemoryWrite appends each encoded chunk to the writer passed through custom_ptr, so the
    // whole file ends up in `memory` before any disk access.
    picture.get()->writer = WebPMemoryWrite;
    picture.get()->custom_ptr = memory.get();
    if (!WebPEncode(&config, picture.get()))
        fail(*picture.get());
    // Reached only after WebPEncode succeeded, so a failed encode or a bad quality leaves an
    // existing file as it was.
    ReplacingFile file(fileName);
    file.write(memory.get()->mem, memory.get()->size);
    file.commit();
}

} // namespace lumivane
