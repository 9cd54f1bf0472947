/*
 * Reads SVG text with librsvg, tests its colours and size, and renders it to RGBA bytes. Measuring
 * and drawing each parse the picture afresh through one shared opener, while the colour test
 * searches the raw text and needs no parsed picture. Failures come back as one line that starts
 * with the frame's file. Drawing takes its size from the recipe and not from the picture, so the
 * frame's width and height must be set beforehand.
 */
#include "FramePicture.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <set>

namespace
{
// Lets a unique_ptr drop the GObject reference, so early returns need no cleanup of the handle.
struct HandleDeleter
{
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleDeleter>;

// librsvg's own reason, on one line.
std::string Reason(GError* failure)
{
    // Takes over the GError and frees it, so the message is copied first and the caller must not
    // use the error again. Null is accepted.
    std::string text = failure != nullptr ? failure->message : "no reason given";
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    if (failure != nullptr)
        g_error_free(failure);
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? text : text.substr(0, end + 1);
}

Handle OpenPicture(const FrameRecipe& frame, std::string* error)
{
    GError* failure = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(frame.svg.data()), frame.svg.size(),
                                                   &failure);
    if (handle == nullptr)
    {
        *error = frame.file + ": not a picture librsvg reads (" + Reason(failure) + ")";
        return nullptr;
    }
    return Handle(handle);
}

std::string HexColour(const uint8_t* rgb)
{
    // Seven characters and the closing NUL. The digits are lower case, which the colour check
    // relies on when it compares text.
    char text[8];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
} // namespace

bool CheckFrameColours(const FrameRecipe& frame, const Palette& palette, std::string* error)
{
    std::set<std::string> allowed;
    for (const auto& colour : palette.colours)
        allowed.insert(HexColour(colour.second.rgba));
    // An attribute (fill="...") or a style property (fill: ...;).
    static const std::regex paint(
        R"((^|[\s;{"'])(fill|stroke|stop-color|flood-color|lighting-color|color)\s*(=\s*["']([^"']*)["']|:\s*([^;"'}<]*)))");
    // The leading group demands a separator, so "color" is not found inside "stop-color", and
    // "stroke-width" fails for want of "=" or ":" after "stroke". Group 4 holds an attribute's
    // value, group 5 a style property's.
    for (auto it = std::sregex_iterator(frame.svg.begin(), frame.svg.end(), paint); it != std::sregex_iterator(); ++it)
    {
        const std::smatch& match = *it;
        std::string value = Trimmed(match[4].matched ? match[4].str() : match[5].str());
        // Lower case makes "#FFAA00" equal to the palette's "#ffaa00". Names such as "red" and
        // short forms such as "#fff" stay different and are refused.
        for (char& c : value)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // These values name no colour themselves. The stops of a gradient reached by url() are
        // matched on their own.
        if (value == "none" || value == "inherit" || value == "currentcolor" || value.rfind("url(", 0) == 0)
            continue;
        if (allowed.count(value) == 0)
        {
            *error = frame.file + ": " + match[2].str() + " \"" + value + "\" is not a colour of the palette";
            return false;
        }
    }
    return true;
}

bool MeasureFramePicture(const FrameRecipe& frame, int largest, int* width, int* height, std::string* error)
{
    const Handle handle = OpenPicture(frame, error);
    if (!handle)
        return false;
    gdouble w = 0, h = 0;
    // A picture without a fixed size in pixels fails the first test. A width of 16.5 fails the
    // whole-number test, and the range test comes before the casts to int.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || w != std::floor(w) || h != std::floor(h) ||
        w < 1 || h < 1 || w > largest || h > largest)
    {
        *error = frame.file + ": the picture's width and height must be whole pixels, 1 to " + std::to_string(largest);
        return false;
    }
    *width = int(w);
    *height = int(h);
    return true;
}

bool DrawFrame(const FrameRecipe& frame, FramePixels* pixels, std::string* error)
{
    const Handle handle = OpenPicture(frame, error);
    if (!handle)
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frame.width, frame.height);
    cairo_t* cairo = cairo_create(surface);
    // The document is fitted into this rectangle, so the frame's size decides the scale.
    const RsvgRectangle viewport = {0, 0, double(frame.width), double(frame.height)};
    GError* failure = nullptr;
    const bool drawn = rsvg_handle_render_document(handle.get(), cairo, &viewport, &failure);
    // The surface has its own reference and outlives the context. Flushing finishes pending
    // drawing before the pixels are read directly.
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
    if (!drawn)
    {
        *error = frame.file + ": librsvg cannot draw it (" + Reason(failure) + ")";
        cairo_surface_destroy(surface);
        return false;
    }
    pixels->width = frame.width;
    pixels->height = frame.height;
    // Width must be set before At is used, since it computes offsets from it. The zero fill leaves
    // skipped pixels transparent black.
    pixels->rgba.assign(size_t(frame.width) * size_t(frame.height) * 4, 0);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < frame.height; ++y)
    {
        // Rows are stepped by cairo's stride, which may be larger than four bytes times the width.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < frame.width; ++x)
        {
            // Cairo keeps premultiplied colour in native-endian words.
            const uint32_t texel = row[x];
            const unsigned alpha = texel >> 24;
            uint8_t* out = pixels->At(x, y);
            // Also keeps the division below from dividing by zero.
            if (alpha == 0)
                continue;
            const unsigned colour[3] = {(texel >> 16) & 0xff, (texel >> 8) & 0xff, texel & 0xff};
            // Undoes the premultiplication, rounding to nearest: colour 64 at alpha 128 gives (64
            // * 255 + 64) / 128 = 128. The cap keeps a colour above its alpha from wrapping in the
            // byte.
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t(std::min(255u, (colour[c] * 255 + alpha / 2) / alpha));
            out[3] = uint8_t(alpha);
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

std::string FramePictureLibrary()
{
    // The librsvg numbers come from its headers' macros, while cairo's version is asked of the
    // library at run time.
    return "librsvg " + std::to_string(LIBRSVG_MAJOR_VERSION) + "." + std::to_string(LIBRSVG_MINOR_VERSION) + "." +
           std::to_string(LIBRSVG_MICRO_VERSION) + ", cairo " + cairo_version_string();
}
