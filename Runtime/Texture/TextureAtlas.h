#pragma once
// Packs 2D textures into one atlas texture. The textures, largest area
// first, go into a tree of rectangles split in two as they are used; the
// atlas grows in powers of two up to a maximum size, and when even that is
// too small every texture shrinks to three quarters per pass. DXT1 and DXT5
// inputs are copied block by block into a compressed atlas (DXT1 blocks
// widened when the two mix); anything else is composed into an ARGB32
// atlas. Main thread.

#include "Runtime/Math/Rect.h"

class Texture2D;

// One node of the packing tree: a leaf until it is split in two.
struct AtlasNode
{
    AtlasNode* left = nullptr;
    AtlasNode* right = nullptr;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool used = false;

    AtlasNode() = default;
    ~AtlasNode() { Reset(); }
    AtlasNode(const AtlasNode&) = delete;
    AtlasNode& operator=(const AtlasNode&) = delete;

    // A free leaf now holding width x height (plus padding on its right and
    // top), or null when the subtree has no room. With alignTo4 the splits
    // fall on multiples of 4 from the node's origin. [Units: texels]
    AtlasNode* Insert(int width, int height, int padding, bool alignTo4);
    // Frees both subtrees (depth first); a free leaf again.
    void Reset();
    void SetRect(float rectX, float rectY, float rectWidth, float rectHeight)
    {
        x = rectX;
        y = rectY;
        width = rectWidth;
        height = rectHeight;
    }
};

// Packs count unique, non-null textures into atlas and writes each one's
// rectangle in the atlas, normalized to 0..1. maximumSize is raised to 8.
// textureFlags are added to the atlas's storage flags (see
// Texture2D::InitStorageFlags). False, with the atlas untouched, when the
// textures have no area at all or still do not fit after 100 shrink passes.
// A texture whose pixels cannot be read leaves its area zero (logged).
bool PackTextures(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects,
                  int padding, int textureFlags);

// PackTextures for any list: a null entry gets the rectangle (0, 0, 0, 0), a
// texture given twice is packed once and gets its rectangle twice.
// maximumSize is limited to the device's largest texture. With apply the
// atlas rebuilds its mip chain (uncompressed only), becomes non-readable when
// makeNotReadable is set, and uploads; without it the device keeps its old
// copy. On failure no rectangle of a non-null entry is written.
bool PackTexturesIntoAtlas(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects,
                           int padding, bool apply, bool makeNotReadable);
