/*
 * Draws a frame from simple shapes by testing the centre of each pixel, which gives hard edges
 * without smoothing. DrawFrame starts with a clear picture and hands it to DrawShape once per
 * shape, in list order, so later shapes cover earlier ones. Stripes and numbers have painters of
 * their own; the other kinds go through Covers, asked once for the outer edge and once for the
 * edge moved inwards. Coordinates run from the top left, with y downwards.
 */
#include "SheetDrawing.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Digits 0 to 9 on a 3 x 5 grid, one row per entry, the left column the
// highest of its three bits.
const uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Left and top edges count as inside, right and bottom ones do not, so two rectangles that share
// an edge never both claim a pixel.
bool InRect(double x, double y, double left, double top, double width, double height)
{
    return x >= left && x < left + width && y >= top && y < top + height;
}

bool InRoundRect(double x, double y, double left, double top, double width, double height, double radius)
{
    if (!InRect(x, y, left, top, width, height))
        return false;
    // The nearest point of the rectangle shrunk by radius; away from the corners the distance to
    // it is at most radius. For a 10 x 10 box with radius 3, the point (0.5, 0.5) is measured from
    // (3, 3): 12.5 > 9, so it is outside. The radius may be at most half the shorter side, because
    // std::clamp needs its low bound not above its high one.
    const double cx = std::clamp(x, left + radius, left + width - radius);
    const double cy = std::clamp(y, top + radius, top + height - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

bool InEllipse(double x, double y, double left, double top, double width, double height)
{
    const double rx = width / 2, ry = height / 2;
    // An inset can shrink the ellipse to nothing; it then covers no pixel, and the division below
    // is avoided.
    if (rx <= 0 || ry <= 0)
        return false;
    const double dx = (x - (left + rx)) / rx, dy = (y - (top + ry)) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// The sign tells on which side of the line from a to b the point lies; zero means on the line.
double Cross(const double* a, const double* b, double x, double y)
{
    return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
}

bool InTriangle(double x, double y, const double (&p)[3][2])
{
    const double d0 = Cross(p[0], p[1], x, y), d1 = Cross(p[1], p[2], x, y), d2 = Cross(p[2], p[0], x, y);
    const bool negative = d0 < 0 || d1 < 0 || d2 < 0;
    const bool positive = d0 > 0 || d1 > 0 || d2 > 0;
    // Inside means the three signs do not conflict, so the corners may be listed in either
    // direction and points on an edge count as inside.
    return !(negative && positive);
}

double EdgeDistance(const double* a, const double* b, double x, double y)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double lengthSquared = dx * dx + dy * dy;
    // t is the place along the edge closest to the point, held between its two ends. An edge of no
    // length uses t = 0, the distance to its first corner.
    double t = lengthSquared > 0 ? ((x - a[0]) * dx + (y - a[1]) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a[0] + t * dx - x, ey = a[1] + t * dy - y;
    return std::sqrt(ex * ex + ey * ey);
}

// The inside test of the shape's outer edge, and of its edge moved inwards
// by inset (for outlines and rings).
bool Covers(const Shape& s, double x, double y, double inset)
{
    const double left = s.at[0] + inset, top = s.at[1] + inset;
    const double width = s.at[2] - 2 * inset, height = s.at[3] - 2 * inset;
    switch (s.kind)
    {
    case ShapeKind::kRect: return InRect(x, y, left, top, width, height);
    case ShapeKind::kRoundRect:
        // The corner radius shrinks with the inset, so an outline keeps its thickness around the
        // corners. The size tests keep a rectangle shrunk to nothing away from the clamping.
        return width > 0 && height > 0 && InRoundRect(x, y, left, top, width, height, std::max(0.0, s.radius - inset));
    case ShapeKind::kEllipse:
    case ShapeKind::kRing: return InEllipse(x, y, left, top, width, height);
    case ShapeKind::kTriangle:
        if (!InTriangle(x, y, s.points))
            return false;
        // A triangle's corners are not moved; the inner shape is instead the points at least inset
        // away from all three edges.
        return inset == 0 || std::min({EdgeDistance(s.points[0], s.points[1], x, y),
                                       EdgeDistance(s.points[1], s.points[2], x, y),
                                       EdgeDistance(s.points[2], s.points[0], x, y)}) >= inset;
    default: return false;
    }
}

// Replaces the pixel, alpha included, without blending. x and y must lie inside the picture.
void Put(FramePixels& pixels, int x, int y, const PaletteColour& colour)
{
    std::copy(colour.rgba, colour.rgba + 4, pixels.At(x, y));
}

void DrawStripes(FramePixels& pixels, const Shape& s)
{
    const double period = s.line + s.gap;
    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const double cx = x + 0.5, cy = y + 0.5;
            if (!InRect(cx, cy, s.at[0], s.at[1], s.at[2], s.at[3]))
                continue;
            double along = 0;
            switch (s.direction)
            {
            case StripeDirection::kHorizontal: along = cy - s.at[1]; break;
            case StripeDirection::kVertical: along = cx - s.at[0]; break;
            // Adding both offsets makes lines that fall from upper right to lower left; line and
            // gap are then measured along a row or column, not across the stripe.
            case StripeDirection::kDiagonal: along = (cx - s.at[0]) + (cy - s.at[1]); break;
            }
            if (std::fmod(along, period) < s.line)
                Put(pixels, x, y, s.fill);
        }
    }
}

// The number must not be negative, as a minus sign has no entry in kDigits.
void DrawNumber(FramePixels& pixels, const Shape& s, int number)
{
    const std::string digits = std::to_string(number);
    const int left = int(std::floor(s.at[0])), top = int(std::floor(s.at[1]));
    for (size_t d = 0; d < digits.size(); ++d)
    {
        const uint8_t* glyph = kDigits[digits[d] - '0'];
        for (int row = 0; row < 5; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                // Column 0 tests bit 4, column 1 bit 2 and column 2 bit 1, so a row of 6 paints
                // the left and middle columns.
                if ((glyph[row] & (4 >> column)) == 0)
                    continue;
                for (int py = 0; py < s.scale; ++py)
                {
                    for (int px = 0; px < s.scale; ++px)
                    {
                        // Each digit takes four columns, three drawn and one blank. At scale 2 the
                        // second digit starts 8 pixels after the first.
                        const int x = left + (int(d) * 4 + column) * s.scale + px, y = top + row * s.scale + py;
                        if (x >= 0 && y >= 0 && x < pixels.width && y < pixels.height)
                            Put(pixels, x, y, s.fill);
                    }
                }
            }
        }
    }
}

void DrawShape(FramePixels& pixels, const Shape& s, int index)
{
    if (s.kind == ShapeKind::kStripes)
        return DrawStripes(pixels, s);
    if (s.kind == ShapeKind::kNumber)
        return DrawNumber(pixels, s, index);
    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const double cx = x + 0.5, cy = y + 0.5;
            if (!Covers(s, cx, cy, 0))
                continue;
            // With a line of 0 this equals the outer test, so no outline appears.
            const bool inner = Covers(s, cx, cy, s.line);
            if (s.kind == ShapeKind::kRing)
            {
                // A ring is painted with its fill colour between the two edges and leaves the hole
                // untouched. If line reaches half the width or height, there is no hole.
                if (!inner)
                    Put(pixels, x, y, s.fill);
                continue;
            }
            // An outlined shape without a fill leaves its inside as earlier shapes painted it.
            if (s.hasOutline && !inner)
                Put(pixels, x, y, s.outline);
            else if (s.hasFill)
                Put(pixels, x, y, s.fill);
        }
    }
}
} // namespace

FramePixels DrawFrame(const FrameRecipe& frame, int index)
{
    FramePixels pixels;
    pixels.width = frame.width;
    pixels.height = frame.height;
    pixels.rgba.assign(size_t(frame.width) * size_t(frame.height) * 4, 0);
    for (const Shape& shape : frame.shapes)
        DrawShape(pixels, shape, index);
    return pixels;
}
