#include "Runtime/Texture/TextureAtlas.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace
{
const int kMaximumShrinkPasses = 100;

enum AtlasMode
{
    kComposeARGB32 = 0,
    kCopyDXT1Blocks = 1,
    kCopyDXT5Blocks = 2,
};

int RoundUpTo4(int value)
{
    return (value + 3) & ~3;
}

struct PackedSize
{
    int width;
    int height;
};

// One texture's blocks, level by level, into a block-compressed atlas at
// the leaf's place.
void CopyTextureBlocks(Texture2D& atlas, const Texture2D& texture, const AtlasNode& leaf, int width, int height)
{
    const uint8_t* source = texture.GetRawImageData();
    if (source == nullptr)
    {
        ErrorString(FormatString("Could not read texture data for texture '%s'. Make sure that Read/Write access is "
                                 "enabled in the texture importer advanced settings\n",
                                 texture.GetName()));
        return;
    }
    const TextureFormat atlasFormat = atlas.GetTextureFormat();
    const TextureFormat sourceFormat = texture.GetTextureFormat();
    const int blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    uint8_t* destination = atlas.GetRawImageData();
    int atlasWidth = atlas.PixelWidth();
    int atlasHeight = atlas.PixelHeight();
    int x = int(leaf.x), y = int(leaf.y);
    int leafWidth = int(leaf.width), leafHeight = int(leaf.height);
    const int levels = std::min(atlas.StoredMipCount(), texture.StoredMipCount());
    for (int level = 0; level < levels; ++level)
    {
        uint8_t* target = destination + size_t(x / 4 + atlasWidth * (y / 4) / 4) * size_t(blockBytes);
        if (sourceFormat == atlasFormat)
            CopyCompressedBlocks(atlasFormat, source, width, height, target, atlasWidth, atlasHeight - y, false);
        else
            ExpandDXT1Blocks(source, width, height, target, atlasWidth);

        source += ImageByteSize(width, height, sourceFormat);
        destination += ImageByteSize(atlasWidth, atlasHeight, atlasFormat);
        atlasWidth = std::max(atlasWidth / 2, 4);
        atlasHeight = std::max(atlasHeight / 2, 4);
        width = std::max(width / 2, 4);
        height = std::max(height / 2, 4);
        x /= 2;
        y /= 2;
        leafWidth /= 2;
        leafHeight /= 2;
        // Smaller levels no longer start on a block, or the texture is
        // smaller than one.
        if (x % 4 != 0 || y % 4 != 0 || leafWidth < 4 || leafHeight < 4)
            break;
    }
}

// One texture, level by level, into the ARGB32 atlas at the leaf's place,
// scaled to its packed size. scratch holds a decoded level of textures that
// have no view of their own.
void ComposeTexture(Texture2D& atlas, const Texture2D& texture, const AtlasNode& leaf, int width, int height,
                    Image& scratch)
{
    int x = int(leaf.x), y = int(leaf.y);
    int leafWidth = int(leaf.width), leafHeight = int(leaf.height);
    const int levels = std::min(atlas.StoredMipCount(), texture.StoredMipCount());
    for (int level = 0; level < levels; ++level)
    {
        ImageView atlasLevel;
        if (!atlas.GetImageView(0, level, &atlasLevel))
            return;
        const ImageView target = atlasLevel.SubView(x, y, leafWidth, leafHeight);
        ImageView source;
        if (!texture.GetImageView(0, level, &source))
        {
            scratch.Reallocate(width, height, kTexFormatRGBA32, false);
            if (!texture.CopyIntoImage(scratch, true, 0))
                return;
            source = scratch;
        }
        target.Blit(source, kImageBlitScaleFiltered);

        x /= 2;
        y /= 2;
        leafWidth /= 2;
        leafHeight /= 2;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
}

// The next atlas size after a failed attempt; false when the textures must
// shrink instead (the atlas is at its maximum both ways).
bool GrowAtlas(int maximum, int* width, int* height)
{
    if (*width >= maximum && *height >= maximum)
        return false;
    if (*width >= maximum)
        *height = std::min(*height * 2, maximum);
    else if (*height >= maximum)
        *width = std::min(*width * 2, maximum);
    else if (*width < *height)
        *width = std::min(*width * 2, maximum);
    else
        *height = std::min(*height * 2, maximum);
    return true;
}
} // namespace

AtlasNode* AtlasNode::Insert(int w, int h, int padding, bool alignTo4)
{
    if (left != nullptr)
    {
        AtlasNode* placed = left->Insert(w, h, padding, alignTo4);
        return placed != nullptr ? placed : right->Insert(w, h, padding, alignTo4);
    }
    if (used || float(w) > width - float(padding) || float(h) > height - float(padding))
        return nullptr;

    const float dw = width - float(w);
    const float dh = height - float(h);
    if ((dw <= float(2 * padding) && dh <= float(2 * padding)) || (alignTo4 && dw < 4.0f && dh < 4.0f))
    {
        used = true;
        return this;
    }

    left = ORREX_NEW(AtlasNode, kMemDefault)();
    right = ORREX_NEW(AtlasNode, kMemDefault)();
    if (dw > dh)
    {
        int cut = w + padding;
        if (alignTo4)
            cut = RoundUpTo4(cut);
        left->SetRect(x, y, float(w + padding), height);
        right->SetRect(x + float(cut), y, width - float(cut), height);
    }
    else
    {
        int cut = h + padding;
        if (alignTo4)
            cut = RoundUpTo4(cut);
        left->SetRect(x, y, width, float(h + padding));
        right->SetRect(x, y + float(cut), width, height - float(cut));
    }
    return left->Insert(w, h, padding, alignTo4);
}

void AtlasNode::Reset()
{
    if (left != nullptr)
        ORREX_DELETE(left, kMemDefault);
    if (right != nullptr)
        ORREX_DELETE(right, kMemDefault);
    left = right = nullptr;
    used = false;
}

bool PackTextures(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects,
                  int padding, int textureFlags)
{
    const int maximum = std::max(maximumSize, 8);
    int mode = kCopyDXT1Blocks;
    bool anyMipChain = false, anyWithout = false;
    std::vector<PackedSize> sizes(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        const Texture2D& texture = *textures[i];
        PackedSize& size = sizes[i];
        size.width = texture.PixelWidth();
        size.height = texture.PixelHeight();
        while (size.width > maximum && size.width > 4)
        {
            size.width /= 2;
            mode = kComposeARGB32;
        }
        while (size.height > maximum && size.height > 4)
        {
            size.height /= 2;
            mode = kComposeARGB32;
        }
        const TextureFormat format = texture.GetTextureFormat();
        if (format != kTexFormatDXT1 && format != kTexFormatDXT5)
            mode = kComposeARGB32;
        else if (format == kTexFormatDXT5 && mode == kCopyDXT1Blocks)
            mode = kCopyDXT5Blocks;
        (texture.HasMipChain() ? anyMipChain : anyWithout) = true;
    }
    if (anyMipChain && anyWithout)
        mode = kComposeARGB32;

    std::vector<int> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return int64_t(sizes[a].width) * sizes[a].height > int64_t(sizes[b].width) * sizes[b].height;
    });

    int64_t area = 0;
    for (const PackedSize& size : sizes)
        area += int64_t(size.width) * size.height;
    // No size is derived from nothing.
    if (area <= 0)
        return false;
    int width = std::min(int(NextPowerOfTwo(uint32_t(std::sqrt(double(area))))), maximum);
    int height = std::min(int(NextPowerOfTwo(uint32_t(area / width))), maximum);

    AtlasNode root;
    std::vector<AtlasNode*> leaves(sizes.size(), nullptr);
    int shrinkPasses = 0;
    for (;;)
    {
        root.Reset();
        root.SetRect(0.0f, 0.0f, float(width), float(height));
        bool placedAll = true;
        for (int index : order)
        {
            leaves[index] = root.Insert(sizes[index].width, sizes[index].height, padding, mode != kComposeARGB32);
            if (leaves[index] == nullptr)
            {
                placedAll = false;
                break;
            }
        }
        if (placedAll)
            break;
        if (!GrowAtlas(maximum, &width, &height))
        {
            if (++shrinkPasses > kMaximumShrinkPasses)
                return false;
            for (PackedSize& size : sizes)
                if (size.width > 4 && size.height > 4)
                {
                    size.width = size.width * 3 / 4;
                    size.height = size.height * 3 / 4;
                }
            mode = kComposeARGB32;
        }
    }

    const float atlasWidth = float(width), atlasHeight = float(height);
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        const float x = leaves[i]->x, y = leaves[i]->y;
        rects[i] = Rectf(x / atlasWidth, y / atlasHeight, (x + float(sizes[i].width)) / atlasWidth - x / atlasWidth,
                         (y + float(sizes[i].height)) / atlasHeight - y / atlasHeight);
    }

    const int flags = (anyMipChain ? Texture2D::kInitStorageMipChain : 0) | textureFlags;
    const TextureFormat format =
        mode == kCopyDXT1Blocks ? kTexFormatDXT1 : mode == kCopyDXT5Blocks ? kTexFormatDXT5 : kTexFormatARGB32;
    if (!atlas.InitStorage(width, height, format, flags, 1))
        return false;
    std::memset(atlas.GetRawImageData(), 0, size_t(atlas.GetCompleteImageSize()));

    Image scratch;
    for (int index : order)
    {
        if (mode == kComposeARGB32)
            ComposeTexture(atlas, *textures[index], *leaves[index], sizes[index].width, sizes[index].height, scratch);
        else
            CopyTextureBlocks(atlas, *textures[index], *leaves[index], sizes[index].width, sizes[index].height);
    }
    return true;
}

bool PackTexturesIntoAtlas(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects,
                           int padding, bool apply, bool makeNotReadable)
{
    const int maximum = std::min(maximumSize, gGraphicsCaps.maxTextureSize);

    std::vector<Texture2D*> unique;
    std::vector<int> slot(size_t(std::max(count, 0)), -1);
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
        {
            rects[i] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
            continue;
        }
        const auto found = std::find(unique.begin(), unique.end(), textures[i]);
        slot[i] = int(found - unique.begin());
        if (found == unique.end())
            unique.push_back(textures[i]);
    }

    if (!unique.empty())
    {
        std::vector<Rectf> packed(unique.size());
        if (!PackTextures(atlas, maximum, int(unique.size()), unique.data(), packed.data(), padding,
                          apply ? 0 : Texture2D::kInitStorageKeepDeviceCopies))
            return false;
        for (int i = 0; i < count; ++i)
            if (slot[i] >= 0)
                rects[i] = packed[slot[i]];
    }

    if (apply)
    {
        if (!IsBlockCompressedFormat(atlas.GetTextureFormat()))
            atlas.RebuildMipMap();
        if (makeNotReadable)
        {
            atlas.SetIsReadable(false);
            atlas.SetReadAllowed(false);
        }
        atlas.PostLoad(0);
    }
    return true;
}
