#pragma once
// The system screens' typeface: DejaVu Sans (fonts-dejavu-core), read from
// its files through FreeType so that every machine draws the same glyphs.
// Internal to the system screens' layout and drawing. Main thread.

#include <cairo.h>

// Sets the face and size on cr. [Units: the context's user units]
void UseSystemScreenFont(cairo_t* cr, double size, bool bold);
