/*
 * Selects the typeface and size on a cairo context. UseSystemScreenFont asks Face for a face read
 * from file and falls back to one picked by name when it gets null. Face remembers the outcome per
 * weight in statics, so each font file is tried at most once.
 */
#include "Platform/uikit/SystemScreenFont.h"

#include "Runtime/Core/Utilities/LogAssert.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
const char* const kFaceFiles[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

// Made once and kept for the process: cairo holds the faces by reference.
cairo_font_face_t* Face(bool bold)
{
    static FT_Library library = nullptr;
    static bool tried[2] = {false, false};
    static cairo_font_face_t* faces[2] = {nullptr, nullptr};
    const int which = bold ? 1 : 0;
    if (tried[which])
        return faces[which];
    // Set before the attempt, so a failure counts as well: later calls get the null back at once,
    // without another read or a second warning.
    tried[which] = true;
    FT_Face face = nullptr;
    // The library is shared by both weights, so the second one to load skips the initialisation.
    if ((library != nullptr || FT_Init_FreeType(&library) == 0) &&
        FT_New_Face(library, kFaceFiles[which], 0, &face) == 0)
    {
        faces[which] = cairo_ft_font_face_create_for_ft_face(face, 0);
        return faces[which];
    }
    // The toy face finds whatever font configuration gives for the name.
    WarningString(std::string("System screens: ") + kFaceFiles[which] +
                  " cannot be read (fonts-dejavu-core); the font configuration's DejaVu Sans stands in");
    return nullptr;
}
} // namespace

void UseSystemScreenFont(cairo_t* cr, double size, bool bold)
{
    if (cairo_font_face_t* face = Face(bold))
        cairo_set_font_face(cr, face);
    else
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}
