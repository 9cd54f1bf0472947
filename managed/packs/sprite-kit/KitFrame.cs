using System;
using OrrexEngine;

namespace OrrexSpriteKit
{
    // One frame of a sheet, as the content expander writes it from the
    // sheet's frame table.
    [Serializable]
    public class KitFrame
    {
        public string name;
        // [Units: fractions of the atlas, from its bottom-left] The frame's
        // rectangle in the sheet's atlas.
        public Rect uv;
        // [Units: pixels] The frame's size.
        public Vector2 size;
        // [Units: fractions of the size, x from the left, y from the bottom]
        public Vector2 pivot = new Vector2(0.5f, 0.5f);
    }
}
