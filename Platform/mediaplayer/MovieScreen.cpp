/*
 * Keeps an RGBA screen image up to date with a movie's pictures, redoing only what has changed.
 * Compose works out the placement and, when it differs, repaints the bands around the picture and
 * drops the sample maps. A new picture then goes through PickPlanes, which selects its nearest
 * samples while still YUV, and Convert, which writes them as RGBA into the placed rectangle. Maps,
 * scratch planes and swscale contexts are kept between calls and rebuilt when the size or format
 * they were made for changes.
 */
#include "Platform/mediaplayer/MovieScreen.h"

#include "Platform/mediaplayer/FFmpegCalls.h"
#include "Platform/mediaplayer/MoviePicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// swscale's vector converters write whole groups of pixels, past the width
// they were asked for when the row leaves room; rows are converted into the
// screen in whole groups, and what is left over goes through a strip of one
// group. [Units: pixels]
const int kConvertGroup = 64;

// Planar 8-bit YUV with three planes: samples can be picked from it as they
// are. Other formats are widened to 4:4:4 first.
bool CanPickFrom(AVPixelFormat format)
{
    // The picking code counts bytes as samples and takes component c from plane c, so each plane
    // must hold one component at one byte per sample. NV12, whose two chroma components share a
    // plane, fails here, and so does 10-bit YUV.
    const AVPixFmtDescriptor* desc = FFmpeg().av_pix_fmt_desc_get(format);
    if (desc == nullptr || desc->nb_components != 3 || !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) ||
        (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM |
                        AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_BE)))
        return false;
    for (int c = 0; c < 3; ++c)
        if (desc->comp[c].plane != c || desc->comp[c].depth != 8 || desc->comp[c].step != 1 ||
            desc->comp[c].offset != 0 || desc->comp[c].shift != 0)
            return false;
    return desc->log2_chroma_w <= 2 && desc->log2_chroma_h <= 2;
}

// The constant difference between neighbours when there is one of at least
// 1, else 0.
int ConstantStep(const std::vector<int>& values)
{
    // Zero or one value counts as step 1, which lets a single column be copied directly. {1, 3, 5}
    // gives 2, while {0, 0, 1, 1} and {0, 1, 3} give 0.
    if (values.size() < 2)
        return 1;
    const int step = values[1] - values[0];
    if (step < 1)
        return 0;
    for (size_t i = 2; i < values.size(); ++i)
        if (values[i] - values[i - 1] != step)
            return 0;
    return step;
}

// Every second sample from first: a picture shown at half its size.
void PickEverySecond(const uint8_t* first, size_t count, uint8_t* row)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen at a time: the even bytes of 32, packed. The reads stay
    // before the last sample the row takes.
    const __m128i low = _mm_set1_epi16(0x00FF);
    // A turn reads up to first[2i + 31], and the last sample needed is first[2(count - 1)], which
    // i + 17 <= count puts at 2i + 32 or later. With a count of 16 the loop does not run; with 17
    // it runs once and the plain loop picks the last sample.
    for (; i + 17 <= count; i += 16)
    {
        // Masking off the odd bytes leaves 16-bit values of at most 255, so the saturating pack
        // passes them unchanged.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 2 * i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                         _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
    }
#endif
    for (; i < count; ++i)
        row[i] = first[2 * i];
}

// Needs at least one column, since columns[0] is read at once. A constant step walks from that
// first sample without the table; step 0 means uneven columns, each looked up.
void PickRow(const uint8_t* source, const std::vector<int>& columns, int step, uint8_t* row)
{
    const size_t count = columns.size();
    const uint8_t* first = source + columns[0];
    if (step == 1)
        std::memcpy(row, first, count);
    else if (step == 2)
        PickEverySecond(first, count, row);
    else if (step > 0)
        for (size_t i = 0; i < count; ++i)
            row[i] = first[size_t(step) * i];
    else
        for (size_t i = 0; i < count; ++i)
            row[i] = source[columns[i]];
}

// The value is built byte by byte in memory order by the callers, so storing it whole gives red,
// green, blue, alpha on either byte order. The count is in pixels, not bytes.
void FillPixels(uint8_t* pixels, size_t count, uint32_t value)
{
    uint32_t* first = reinterpret_cast<uint32_t*>(pixels);
    std::fill(first, first + count, value);
}
} // namespace

// Compose redraws the bands on any difference, so a new background colour alone is enough. Without
// a picture, Place leaves the source size and scaling mode at their defaults, and a change of mode
// then counts as no change.
bool MovieScreen::Placement::operator==(const Placement& other) const
{
    return width == other.width && height == other.height && sourceWidth == other.sourceWidth &&
           sourceHeight == other.sourceHeight && scalingMode == other.scalingMode && firstX == other.firstX &&
           lastX == other.lastX && firstY == other.firstY && lastY == other.lastY && background == other.background;
}

MovieScreen::MovieScreen()
{
}

// The null checks let a screen that never drew be destroyed without calling FFmpeg. av_image_alloc
// puts all planes in one block that begins at the first pointer, so freeing that pointer frees
// them all.
MovieScreen::~MovieScreen()
{
    if (m_Widen != nullptr)
        FFmpeg().sws_freeContext(m_Widen);
    if (m_Converter != nullptr)
        FFmpeg().sws_freeContext(m_Converter);
    if (m_TailConverter != nullptr)
        FFmpeg().sws_freeContext(m_TailConverter);
    if (m_Wide[0] != nullptr)
        FFmpeg().av_freep(&m_Wide[0]);
    if (m_Picked[0] != nullptr)
        FFmpeg().av_freep(&m_Picked[0]);
}

// Changes no member, so Compose can compare the result with the placement in use. The four outputs
// are written only when there is a picture to place; the caller sets them beforehand.
MovieScreen::Placement MovieScreen::Place(const MoviePicture& picture, int scalingMode, const uint8_t background[3],
                                          int width, int height, long* left, long* top, double* scaleX,
                                          double* scaleY) const
{
    Placement placement;
    placement.width = std::max(width, 0);
    placement.height = std::max(height, 0);
    uint8_t* backgroundBytes = reinterpret_cast<uint8_t*>(&placement.background);
    backgroundBytes[0] = background[0];
    backgroundBytes[1] = background[1];
    backgroundBytes[2] = background[2];
    backgroundBytes[3] = 255;
    const AVFrame* frame = picture.frame.get();
    // The visible rectangle stays empty at 0, 0, which makes DrawBands paint the whole screen as
    // the band below it.
    if (frame == nullptr || frame->width <= 0 || frame->height <= 0 || width <= 0 || height <= 0)
        return placement;
    placement.sourceWidth = frame->width;
    placement.sourceHeight = frame->height;
    placement.scalingMode = scalingMode;

    *scaleX = *scaleY = 1.0;
    const double fitX = double(width) / frame->width;
    const double fitY = double(height) / frame->height;
    switch (scalingMode)
    {
    case kMPMovieScalingModeAspectFit:
        *scaleX = *scaleY = std::min(fitX, fitY);
        break;
    case kMPMovieScalingModeAspectFill:
        *scaleX = *scaleY = std::max(fitX, fitY);
        break;
    case kMPMovieScalingModeFill:
        *scaleX = fitX;
        *scaleY = fitY;
        break;
    default:
        break;
    }
    // For 1920 x 1080 on 1024 x 768, aspect fit scales by 0.5333 to 1024 x 576, with top 96 and
    // bottom 672. Aspect fill scales by 0.7111 to 1365.33 wide, with left -171 and right 1194,
    // which the clamps cut to 0 and 1024.
    const double placedWidth = frame->width * *scaleX;
    const double placedHeight = frame->height * *scaleY;
    *left = std::lround((width - placedWidth) / 2.0);
    *top = std::lround((height - placedHeight) / 2.0);
    const long right = *left + std::lround(placedWidth);
    const long bottom = *top + std::lround(placedHeight);
    // Only the visible edges are clamped. The caller gets left and top as they were, negative when
    // the picture is cropped, because the sample maps count from the picture's true corner.
    placement.firstX = std::clamp(*left, 0L, long(width));
    placement.lastX = std::clamp(right, placement.firstX, long(width));
    placement.firstY = std::clamp(*top, 0L, long(height));
    placement.lastY = std::clamp(bottom, placement.firstY, long(height));
    return placement;
}

void MovieScreen::Compose(const MoviePicture& picture, int scalingMode, const uint8_t background[3], int width,
                          int height)
{
    long left = 0, top = 0;
    double scaleX = 1.0, scaleY = 1.0;
    const Placement placement = Place(picture, scalingMode, background, width, height, &left, &top, &scaleX, &scaleY);
    // Place sets the background's alpha to 255 while a default Placement has 0 there, so the first
    // Compose always comes in here. The picture must be drawn again because resizing can shift or
    // drop its pixels, and the maps are dropped because they depend on the placement as well as on
    // the format.
    if (!(placement == m_Placement) || m_Pixels.size() != size_t(placement.width) * placement.height * 4)
    {
        m_Placement = placement;
        DrawBands();
        m_Drawn.reset();
        m_MappedFormat = -1;
    }
    // Past this test picture.frame is not null, since Place gives a visible rectangle only for a
    // frame with a size.
    if (placement.firstX >= placement.lastX || placement.firstY >= placement.lastY)
        return;
    // The same picture placed the same way is already on the screen.
    if (!m_Drawn.owner_before(picture.frame) && !picture.frame.owner_before(m_Drawn))
        return;
    Plane planes[3];
    if (!PickPlanes(*picture.frame, left, top, scaleX, scaleY, planes) || !Convert(planes))
    {
        // Convert may have written part of the rectangle before it failed, so all of it goes back
        // to the background. With m_Drawn empty, the same picture is tried again at the next call.
        ClearPicture();
        m_Drawn.reset();
        return;
    }
    m_Drawn = picture.frame;
}

void MovieScreen::FillRectangle(int x0, int y0, int x1, int y1, const uint8_t rgb[3])
{
    const Placement& p = m_Placement;
    // The far edge is clamped from the near one, so a reversed rectangle is empty: on a screen 100
    // wide, -5 to 200 becomes 0 to 100, and 50 to 20 becomes 50 to 50.
    x0 = std::clamp(x0, 0, p.width);
    x1 = std::clamp(x1, x0, p.width);
    y0 = std::clamp(y0, 0, p.height);
    y1 = std::clamp(y1, y0, p.height);
    if (x0 == x1 || y0 == y1)
        return;
    uint32_t value = 0;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&value);
    bytes[0] = rgb[0];
    bytes[1] = rgb[1];
    bytes[2] = rgb[2];
    bytes[3] = 255;
    for (int y = y0; y < y1; ++y)
        FillPixels(m_Pixels.data() + (size_t(y) * p.width + size_t(x0)) * 4, size_t(x1 - x0), value);
}

// The bands above and below are unbroken runs of whole rows and are filled in one go each; only
// the side bands go row by row. The rectangle itself keeps stale pixels after the resize, so
// Compose must draw or clear it next.
void MovieScreen::DrawBands()
{
    const Placement& p = m_Placement;
    m_Pixels.resize(size_t(p.width) * p.height * 4);
    uint8_t* pixels = m_Pixels.data();
    const size_t rowBytes = size_t(p.width) * 4;
    FillPixels(pixels, size_t(p.firstY) * p.width, p.background);
    FillPixels(pixels + size_t(p.lastY) * rowBytes, size_t(p.height - p.lastY) * p.width, p.background);
    for (long y = p.firstY; y < p.lastY; ++y)
    {
        uint8_t* row = pixels + size_t(y) * rowBytes;
        FillPixels(row, size_t(p.firstX), p.background);
        FillPixels(row + size_t(p.lastX) * 4, size_t(p.width - p.lastX), p.background);
    }
}

void MovieScreen::ClearPicture()
{
    const Placement& p = m_Placement;
    for (long y = p.firstY; y < p.lastY; ++y)
        FillPixels(m_Pixels.data() + (size_t(y) * p.width + size_t(p.firstX)) * 4, size_t(p.lastX - p.firstX),
                   p.background);
}

// Fills the tables that PickPlanes reads, from the placement in m_Placement. The visible rectangle
// must not be empty, because the first entry of each table is used without a check. Shown at half
// size, screen pixels 0, 1, 2 have their centres at source 1, 3, 5, so the luma step is 2.
void MovieScreen::MapSamples(long left, long top, double scaleX, double scaleY, int chromaShiftX, int chromaShiftY)
{
    const Placement& p = m_Placement;
    const size_t visibleWidth = size_t(p.lastX - p.firstX);
    const size_t visibleHeight = size_t(p.lastY - p.firstY);
    m_Columns[0].resize(visibleWidth);
    for (size_t i = 0; i < visibleWidth; ++i)
        m_Columns[0][i] = std::min(int((p.firstX + long(i) - left + 0.5) / scaleX), p.sourceWidth - 1);
    m_Rows[0].resize(visibleHeight);
    for (size_t i = 0; i < visibleHeight; ++i)
        m_Rows[0][i] = std::min(int((p.firstY + long(i) - top + 0.5) / scaleY), p.sourceHeight - 1);
    // A chroma sample takes the one under the first screen pixel it covers.
    m_Columns[1].resize((visibleWidth + (size_t(1) << chromaShiftX) - 1) >> chromaShiftX);
    // With a shift of 1 and luma columns 1, 3, 5, 7, chroma takes entries 0 and 2, giving 1 >> 1 =
    // 0 and 5 >> 1 = 2. The size was rounded up, so i << chromaShiftX stays inside the luma table.
    for (size_t i = 0; i < m_Columns[1].size(); ++i)
        m_Columns[1][i] = m_Columns[0][i << chromaShiftX] >> chromaShiftX;
    // Rounded up so that an odd last row still has chroma: 5 rows with a shift of 1 need (5 + 1)
    // >> 1 = 3.
    m_Rows[1].resize((visibleHeight + (size_t(1) << chromaShiftY) - 1) >> chromaShiftY);
    for (size_t i = 0; i < m_Rows[1].size(); ++i)
        m_Rows[1][i] = m_Rows[0][i << chromaShiftY] >> chromaShiftY;
    for (int kind = 0; kind < 2; ++kind)
    {
        m_ColumnStep[kind] = ConstantStep(m_Columns[kind]);
        m_RowStep[kind] = ConstantStep(m_Rows[kind]);
    }
}

bool MovieScreen::PickPlanes(const AVFrame& frame, long left, long top, double scaleX, double scaleY,
                             Plane planes[3])
{
    const uint8_t* const* sourceData = frame.data;
    const int* sourceStride = frame.linesize;
    AVPixelFormat format = AVPixelFormat(frame.format);
    if (!CanPickFrom(format))
    {
        // Both sides have the same size, so only the format changes. The call frees a context
        // whose parameters no longer match, so its result must replace the member even when it is
        // null.
        m_Widen = FFmpeg().sws_getCachedContext(m_Widen, frame.width, frame.height, format, frame.width, frame.height,
                                       AV_PIX_FMT_YUV444P, SWS_POINT, nullptr, nullptr, nullptr);
        if (m_Widen == nullptr)
            return false;
        if (m_WideWidth != frame.width || m_WideHeight != frame.height)
        {
            FFmpeg().av_freep(&m_Wide[0]);
            if (FFmpeg().av_image_alloc(m_Wide, m_WideStride, frame.width, frame.height, AV_PIX_FMT_YUV444P, 64) < 0)
            {
                // A zero size cannot match a later frame, so the next picture tries the allocation
                // again.
                m_WideWidth = m_WideHeight = 0;
                return false;
            }
            m_WideWidth = frame.width;
            m_WideHeight = frame.height;
        }
        if (FFmpeg().sws_scale(m_Widen, frame.data, frame.linesize, 0, frame.height, m_Wide, m_WideStride) != frame.height)
            return false;
        sourceData = m_Wide;
        sourceStride = m_WideStride;
        format = AV_PIX_FMT_YUV444P;
    }
    // Read after any widening, so the shifts belong to the planes being sampled: 1 and 1 for
    // YUV420P, 0 and 0 for a widened copy.
    const AVPixFmtDescriptor* desc = FFmpeg().av_pix_fmt_desc_get(format);
    const int shiftX = desc->log2_chroma_w;
    const int shiftY = desc->log2_chroma_h;
    // Compose resets m_MappedFormat when the placement changes, so an equal format means that the
    // maps still fit both.
    if (m_MappedFormat != format)
    {
        MapSamples(left, top, scaleX, scaleY, shiftX, shiftY);
        m_MappedFormat = format;
    }
    m_Format = format;

    // A picture at its own size is read where it lies.
    if (m_ColumnStep[0] == 1 && m_ColumnStep[1] == 1 && m_RowStep[0] == 1 && m_RowStep[1] == 1)
    {
        for (int plane = 0; plane < 3; ++plane)
        {
            // The planes point into the frame or into m_Wide without a copy, so they hold only
            // while those buffers do. A 1920 wide 4:2:0 picture cropped to 1280 starts at luma
            // column 320 and chroma column 160. Strides can be negative in FFmpeg, hence the
            // signed row offset.
            const int kind = plane == 0 ? 0 : 1;
            planes[plane].data =
                sourceData[plane] + ptrdiff_t(m_Rows[kind][0]) * sourceStride[plane] + m_Columns[kind][0];
            planes[plane].stride = sourceStride[plane];
        }
        return true;
    }

    const int width = int(m_Placement.lastX - m_Placement.firstX);
    const int height = int(m_Placement.lastY - m_Placement.firstY);
    if (m_PickedWidth != width || m_PickedHeight != height || m_PickedFormat != format)
    {
        FFmpeg().av_freep(&m_Picked[0]);
        if (FFmpeg().av_image_alloc(m_Picked, m_PickedStride, width, height, format, 64) < 0)
        {
            m_PickedWidth = m_PickedHeight = 0;
            return false;
        }
        m_PickedWidth = width;
        m_PickedHeight = height;
        m_PickedFormat = format;
    }
    for (int plane = 0; plane < 3; ++plane)
    {
        const int kind = plane == 0 ? 0 : 1;
        const std::vector<int>& rows = m_Rows[kind];
        const int stride = m_PickedStride[plane];
        // Enlarged pictures repeat rows often; at scale 2 the row table runs 0, 0, 1, 1. The copy
        // takes the finished row above, and only as many bytes as there are columns, since the
        // stride may be longer.
        for (size_t y = 0; y < rows.size(); ++y)
        {
            uint8_t* row = m_Picked[plane] + y * size_t(stride);
            // Rows that repeat the one above are copied whole.
            if (y > 0 && rows[y] == rows[y - 1])
                std::memcpy(row, row - stride, m_Columns[kind].size());
            else
                PickRow(sourceData[plane] + ptrdiff_t(rows[y]) * sourceStride[plane], m_Columns[kind],
                        m_ColumnStep[kind], row);
        }
        planes[plane].data = m_Picked[plane];
        planes[plane].stride = stride;
    }
    return true;
}

bool MovieScreen::Convert(const Plane planes[3])
{
    const Placement& p = m_Placement;
    const int width = int(p.lastX - p.firstX);
    const int height = int(p.lastY - p.firstY);
    const AVPixelFormat format = AVPixelFormat(m_Format);
    const int shiftX = FFmpeg().av_pix_fmt_desc_get(format)->log2_chroma_w;
    const int screenStride = p.width * 4;
    uint8_t* origin = m_Pixels.data() + (size_t(p.firstY) * p.width + size_t(p.firstX)) * 4;
    // A rectangle 853 wide splits into 832 pixels converted in place and 21 that go through
    // m_Tail. Writes past the width of that last part land in the strip instead of in the right
    // band or the next row. Below 64 pixels everything goes through the strip.
    const int whole = width / kConvertGroup * kConvertGroup;
    const int rest = width - whole;
    if (whole > 0)
    {
        m_Converter = FFmpeg().sws_getCachedContext(m_Converter, whole, height, format, whole, height, AV_PIX_FMT_RGBA,
                                           SWS_POINT, nullptr, nullptr, nullptr);
        if (m_Converter == nullptr)
            return false;
        const uint8_t* source[4] = {planes[0].data, planes[1].data, planes[2].data, nullptr};
        const int sourceStride[4] = {planes[0].stride, planes[1].stride, planes[2].stride, 0};
        uint8_t* target[4] = {origin, nullptr, nullptr, nullptr};
        const int targetStride[4] = {screenStride, 0, 0, 0};
        if (FFmpeg().sws_scale(m_Converter, source, sourceStride, 0, height, target, targetStride) != height)
            return false;
    }
    if (rest > 0)
    {
        // The two parts differ in width, so one shared context would be rebuilt twice for each
        // picture.
        m_TailConverter = FFmpeg().sws_getCachedContext(m_TailConverter, rest, height, format, rest, height, AV_PIX_FMT_RGBA,
                                               SWS_POINT, nullptr, nullptr, nullptr);
        if (m_TailConverter == nullptr)
            return false;
        const int stripStride = kConvertGroup * 4;
        // The extra row leaves room behind the last converted one.
        m_Tail.resize(size_t(stripStride) * (height + 1));
        // whole is a multiple of 64 and the shift is at most 2, so the chroma offset is exact: 832
        // >> 1 = 416.
        const int chromaOffset = whole >> shiftX;
        const uint8_t* source[4] = {planes[0].data + whole, planes[1].data + chromaOffset,
                                    planes[2].data + chromaOffset, nullptr};
        const int sourceStride[4] = {planes[0].stride, planes[1].stride, planes[2].stride, 0};
        uint8_t* target[4] = {m_Tail.data(), nullptr, nullptr, nullptr};
        const int targetStride[4] = {stripStride, 0, 0, 0};
        if (FFmpeg().sws_scale(m_TailConverter, source, sourceStride, 0, height, target, targetStride) != height)
            return false;
        for (int y = 0; y < height; ++y)
            std::memcpy(origin + size_t(y) * screenStride + size_t(whole) * 4, &m_Tail[size_t(y) * stripStride],
                        size_t(rest) * 4);
    }
    return true;
}
