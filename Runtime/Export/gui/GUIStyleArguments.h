#pragma once
// The records GUIStyle's two drawing calls take, laid out as their managed
// structs (the image is a managed texture reference, the style the native
// style's address). The managed side zero-fills them before it sets them.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/MonoTypes.h"

struct GUIStyle;

struct GUIStyleDrawArguments
{
    MonoObject* image;
    GUIStyle* style;
    Rectf position;
};

struct GUIStyleSelectionDrawArguments
{
    GUIStyle* style;
    MonoObject* image;
    Rectf position;
    int firstSelectedCharacter;
    int lastSelectedCharacter;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
};
