#pragma once
// Plain geometry of our UIKit layer: points, sizes, rectangles in points and
// the affine transform views carry.

#include <cmath>

struct CGPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

struct CGSize
{
    float width = 0.0f;
    float height = 0.0f;
};

struct CGRect
{
    CGPoint origin;
    CGSize size;
};

inline CGRect CGRectMake(float x, float y, float width, float height)
{
    CGRect rect;
    rect.origin.x = x;
    rect.origin.y = y;
    rect.size.width = width;
    rect.size.height = height;
    return rect;
}

inline bool operator==(const CGRect& a, const CGRect& b)
{
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

// [a b 0; c d 0; tx ty 1], applied to row vectors as UIKit does.
struct CGAffineTransform
{
    float a, b, c, d, tx, ty;
};

inline CGAffineTransform CGAffineTransformIdentity()
{
    return CGAffineTransform{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
}

// [Units: radians] Positive angles turn clockwise on the screen (y points down).
inline CGAffineTransform CGAffineTransformMakeRotation(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return CGAffineTransform{c, s, -s, c, 0.0f, 0.0f};
}

inline bool operator==(const CGAffineTransform& x, const CGAffineTransform& y)
{
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}
