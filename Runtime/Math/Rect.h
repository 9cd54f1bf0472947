/*
 * Stores a rectangle as origin and size and derives the far edges on request, so changing x or y
 * alone moves the whole rectangle. Clamp depends on this and has to work from edges saved before
 * it moves the origin.
 */
#pragma once
// Axis-aligned float rectangle: origin and size.

struct Rectf
{
    float x, y, width, height;

    Rectf() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
    Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }

    // Shrinks this to its intersection with other; a disjoint pair leaves a
    // zero width or height.
    void Clamp(const Rectf& other)
    {
        // All far edges are read before x and y change, since GetXMax and GetYMax would otherwise
        // use the new origin.
        float xMax = GetXMax();
        float yMax = GetYMax();
        float otherXMax = other.GetXMax();
        float otherYMax = other.GetYMax();
        x = x > other.x ? x : other.x;
        y = y > other.y ? y : other.y;
        // Spans 0..10 and 6..16 give x = 6 and width 10 - 6 = 4.
        width = (xMax < otherXMax ? xMax : otherXMax) - x;
        height = (yMax < otherYMax ? yMax : otherYMax) - y;
        // Spans 0..10 and 20..30 give 10 - 20 = -10, cut to 0, while x stays at 20.
        if (width < 0.0f)
            width = 0.0f;
        if (height < 0.0f)
            height = 0.0f;
    }

    // Exact comparison with no tolerance; a NaN field makes a rectangle unequal even to itself.
    bool operator==(const Rectf& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const Rectf& r) const { return !(*this == r); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
    static const char* GetTypeString() { return "Rectf"; }
};
