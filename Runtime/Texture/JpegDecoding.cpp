// JPEG files into textures through libjpeg.

#include "Runtime/Texture/ImageDecoding.h"

#include "Runtime/Texture/DecodeDestination.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace
{
struct MemorySourceManager
{
    jpeg_source_mgr manager;
    // What a block that ends early continues with.
    JOCTET endOfImage[2];
};

struct ErrorManager
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void InitSource(j_decompress_ptr)
{
}

void TermSource(j_decompress_ptr)
{
}

boolean FillInputBuffer(j_decompress_ptr info)
{
    MemorySourceManager* source = reinterpret_cast<MemorySourceManager*>(info->src);
    WARNMS(info, JWRN_JPEG_EOF);
    source->endOfImage[0] = JOCTET(0xFF);
    source->endOfImage[1] = JOCTET(JPEG_EOI);
    source->manager.next_input_byte = source->endOfImage;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    while (count > long(source->bytes_in_buffer))
    {
        count -= long(source->bytes_in_buffer);
        FillInputBuffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void LogLibraryMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    WarningString(text);
}

void JumpBackOnError(j_common_ptr info)
{
    (*info->err->output_message)(info);
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
    longjmp(errors->jump, 1);
}

// Row k of the decoded picture into row height - 1 - k: bottom row first.
void StoreScanline(const JSAMPLE* samples, int components, int width, uint8_t* row, bool withAlpha)
{
    const int stride = withAlpha ? 4 : 3;
    for (int x = 0; x < width; ++x)
    {
        uint8_t* out = row + x * stride;
        if (components == 3)
        {
            out[0] = samples[x * 3 + 0];
            out[1] = samples[x * 3 + 1];
            out[2] = samples[x * 3 + 2];
        }
        else
        {
            out[0] = out[1] = out[2] = samples[x];
        }
        if (withAlpha)
            out[3] = 255;
    }
}
// Huffman coding spends at least one bit on each 8 x 8 block of the first
// component, so the coded data after the headers bounds the picture's
// size. Arithmetic coding can spend less, and is not held to it.
bool CodedDataCanHoldBlocks(const jpeg_decompress_struct& info)
{
    if (info.arith_code)
        return true;
    const uint64_t blocks = (uint64_t(info.image_width) + 7) / 8 * ((uint64_t(info.image_height) + 7) / 8);
    return blocks <= 8 * uint64_t(info.src->bytes_in_buffer);
}
} // namespace

void JpegMemorySource::Attach(jpeg_decompress_struct* info, const uint8_t* bytes, size_t byteCount)
{
    if (info->src == nullptr)
        info->src = static_cast<jpeg_source_mgr*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(MemorySourceManager)));
    jpeg_source_mgr* source = info->src;
    source->init_source = InitSource;
    source->fill_input_buffer = FillInputBuffer;
    source->skip_input_data = SkipInputData;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = TermSource;
    source->next_input_byte = bytes;
    source->bytes_in_buffer = byteCount;
}

// Only plain values live between the setjmp and libjpeg's calls, so its
// longjmp skips no destructor.
bool LoadJpegIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t byteCount, bool compress,
                         uint8_t** temporary, std::string* refusal)
{
    // Bytes that do not start like a JPEG file are left to the other loaders
    // without libjpeg's complaint.
    if (bytes == nullptr || byteCount < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpBackOnError;
    errors.manager.output_message = LogLibraryMessage;
    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    JpegMemorySource::Attach(&info, bytes, byteCount);
    jpeg_read_header(&info, TRUE);
    if (!CodedDataCanHoldBlocks(info))
    {
        if (refusal != nullptr)
            *refusal = DeclaredSizeRefusal(info.image_width, info.image_height, byteCount);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);

    const int width = int(info.output_width);
    const int height = int(info.output_height);
    const int components = info.output_components;
    const uint64_t rowBytes = uint64_t(info.output_width) * uint64_t(components);
    if (rowBytes > uint64_t(INT32_MAX) || (components != 3 && components != 1))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPARRAY scanline =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, JDIMENSION(rowBytes), 1);

    size_t destinationRowBytes = 0;
    uint8_t* const destination = PrepareDecodeDestination(texture, width, height, compress ? kTexFormatDXT1 : kTexFormatRGB24,
                                                          compress, temporary, &destinationRowBytes);
    if (destination == nullptr)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }

    // Colour scanlines arrive in the texture's own RGB24 layout: straight into
    // their row, bottom row first.
    const bool direct = components == 3 && !compress;
    while (info.output_scanline < info.output_height)
    {
        uint8_t* row = destination + size_t(height - 1 - int(info.output_scanline)) * destinationRowBytes;
        if (direct)
        {
            JSAMPROW rows[1] = {row};
            jpeg_read_scanlines(&info, rows, 1);
            continue;
        }
        jpeg_read_scanlines(&info, scanline, 1);
        StoreScanline(scanline[0], components, width, row, compress);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
