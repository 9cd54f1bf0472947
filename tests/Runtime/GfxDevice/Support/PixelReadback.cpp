/*
 * Reads single pixels back and clears to the colour that the tests compare with.
 */
#include "Support/PixelReadback.h"

#include <GLES2/gl2.h>

std::ostream& operator<<(std::ostream& os, const Pixel& p)
{
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

Pixel ReadPixel(int x, int y)
{
    unsigned char rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

void ClearToTestColor()
{
    // With eight bits per channel, 64 / 255 reads back as 64, the blue of kClearPixel.
    glClearColor(0.0f, 0.0f, 64.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}
