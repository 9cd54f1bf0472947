/*
 * Decodes PNG and JPEG files into tightly packed RGBA bytes, four to a pixel. ReadAlbumPicture
 * empties the result, looks at the first three bytes and passes the path to ReadJpeg or ReadPng,
 * which opens the file again. Both check the size given in the file's header before they allocate
 * pixels. The PNG calls report failure by returning zero, while JPEG errors come back to ReadJpeg
 * through a long jump.
 */
#include "Platform/uikit/AlbumPicture.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace
{
const long long kMaxSide = 8192;
// 64 MiB of RGBA: a picture above this is refused before any allocation.
const long long kMaxPixels = 16 * 1024 * 1024;

// Both limits apply: 8192 x 2048 is exactly 16777216 pixels and passes, 8192 x 2049 does not. The
// sides are tested first, so the product stays small.
bool SizeAccepted(long long width, long long height)
{
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// Only the name is lowered, so the suffix must be passed in lower case. The cast matters because
// tolower is undefined for negative values, which bytes above 127 would be where char is signed.
bool HasSuffix(const std::string& name, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    if (name.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        if (std::tolower(static_cast<unsigned char>(name[name.size() - length + i])) != suffix[i])
            return false;
    }
    return true;
}

bool ReadPng(const std::string& path, AlbumPicture* picture, std::string* error)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
    {
        *error = std::string("not a readable PNG file (") + png.message + ")";
        png_image_free(&png);
        return false;
    }
    if (!SizeAccepted(png.width, png.height))
    {
        *error = "a picture too large or empty";
        png_image_free(&png);
        return false;
    }
    // Asks libpng to convert whatever the file holds to 8-bit RGBA. It must be set before
    // PNG_IMAGE_SIZE, which depends on the format: 100 x 50 pixels need 20000 bytes. The row
    // stride of 0 below means rows without padding.
    png.format = PNG_FORMAT_RGBA;
    picture->rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, picture->rgba.data(), 0, nullptr))
    {
        *error = std::string("a damaged PNG file (") + png.message + ")";
        png_image_free(&png);
        picture->rgba.clear();
        return false;
    }
    picture->width = int(png.width);
    picture->height = int(png.height);
    return true;
}

struct JpegErrors
{
    // Must stay the first member: the library only keeps a pointer to it, and JpegFail casts that
    // pointer back to the whole struct.
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The library requires that this hook never returns; its default one ends the process. The message
// is formatted before the jump, while the error's details are still at hand.
void JpegFail(j_common_ptr info)
{
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    longjmp(errors->jump, 1);
}

// Warnings (a file that ends early) leave the rest of the picture grey, as
// the library fills it; they are not worth a line per picture.
void JpegQuiet(j_common_ptr, int)
{
}

struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};

bool ReadJpeg(const std::string& path, AlbumPicture* picture, std::string* error)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (file == nullptr)
    {
        *error = "the file cannot be opened";
        return false;
    }
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    // The hooks are replaced after jpeg_std_error, which fills in all of them and would undo an
    // earlier change.
    errors.manager.error_exit = &JpegFail;
    errors.manager.emit_message = &JpegQuiet;
    errors.message[0] = '\0';
    // Declared before the jump point, so that a jump back still frees them.
    std::vector<JSAMPLE> line;
    std::vector<uint8_t>* volatile rows = &picture->rgba;
    // Returns 0 when first reached; a library error further down arrives here a second time with
    // 1. It has to come before the first library call that can fail.
    if (setjmp(errors.jump))
    {
        *error = std::string("a damaged JPEG file (") + errors.message + ")";
        jpeg_destroy_decompress(&info);
        rows->clear();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file.get());
    jpeg_read_header(&info, TRUE);
    if (!SizeAccepted(info.image_width, info.image_height))
    {
        *error = "a picture too large or empty";
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t width = info.output_width;
    line.resize(width * 3);
    // Filling with 255 also sets the alpha, since the loop copies only the three colour bytes. For
    // x = 2, line bytes 6 to 8 go to row bytes 8 to 10, and byte 11 stays 255.
    rows->assign(width * info.output_height * 4, 255);
    while (info.output_scanline < info.output_height)
    {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        uint8_t* row = rows->data() + size_t(info.output_scanline) * width * 4;
        JSAMPROW samples = line.data();
        jpeg_read_scanlines(&info, &samples, 1);
        for (size_t x = 0; x < width; ++x)
            std::memcpy(row + x * 4, &line[x * 3], 3);
    }
    picture->width = int(info.output_width);
    picture->height = int(info.output_height);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

bool IsAlbumPictureName(const std::string& name)
{
    return HasSuffix(name, ".png") || HasSuffix(name, ".jpg") || HasSuffix(name, ".jpeg");
}

bool ReadAlbumPicture(const std::string& path, AlbumPicture* picture, std::string* error)
{
    *picture = AlbumPicture();
    unsigned char head[3] = {0, 0, 0};
    {
        // The inner block closes this handle before a reader opens the path again. A file shorter
        // than three bytes counts as neither format.
        std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
        if (file == nullptr)
        {
            *error = "the file cannot be opened";
            return false;
        }
        if (std::fread(head, 1, sizeof head, file.get()) != sizeof head)
        {
            *error = "neither a PNG nor a JPEG picture";
            return false;
        }
    }
    if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return ReadJpeg(path, picture, error);
    if (head[0] == 0x89 && head[1] == 'P' && head[2] == 'N')
        return ReadPng(path, picture, error);
    *error = "neither a PNG nor a JPEG picture";
    return false;
}
