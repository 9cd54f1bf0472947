#pragma once
// A camera's image-effect chain: the post-processing steps its behaviours
// attach, run either right after the opaque objects and the skybox or at the
// end of the camera's frame, ping-ponging through at most two pool textures
// and one spare. The blit routines the effects draw with sit beside it.
// Main thread only.

#include "Runtime/Math/Rect.h"

#include <vector>

class Object;
class RenderTexture;
class Texture;
struct Vector2f;
namespace Orrex
{
class Material;
}

typedef void (*ImageFilterFunc)(Object* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Object* component;
    ImageFilterFunc renderFunc;
    bool transformsToLDR; // turns HDR input into LDR output
    bool afterOpaque;     // runs in the opaque stage
};

class ImageFilters
{
public:
    ImageFilters() = default;
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;
    // Gives back any temporaries still held.
    ~ImageFilters();

    // Into its stage's list in the order of the components on the game
    // object; a component's effects keep the order they were added in.
    void AddImageFilter(const ImageFilter& filter);
    // Every entry of the same component and function, from both lists.
    void RemoveImageFilter(const ImageFilter& filter);

    // Takes the two temporaries of a frame (the first with depth) when there
    // are effects or opaqueEffects.
    void Prepare(bool opaqueEffects, bool hdr);
    // Where the camera draws on the screen, in pixels: a stage that ends on
    // the screen blits into this rectangle only.
    void SetScreenRect(const Rectf& pixelRect) { m_ScreenRect = pixelRect; }
    // One stage of the chain into target (null: the screen). The final stage
    // gives both temporaries back.
    void DoRender(RenderTexture* target, bool opaqueEffects, bool opaqueStage, bool direct, bool hdr);

    // The texture the final stage reads.
    RenderTexture* GetSourceTarget(bool opaqueEffects, bool direct) const;
    RenderTexture* GetFirstTarget() const { return m_FirstTarget; }
    RenderTexture* GetSecondTarget() const { return m_SecondTarget; }
    // Where the last chain run ended.
    RenderTexture* GetResultTarget() const { return m_ResultTarget; }
    bool HasEffects() const { return !m_AfterOpaque.empty() || !m_AfterEverything.empty(); }
    const std::vector<ImageFilter>& GetAfterOpaque() const { return m_AfterOpaque; }
    const std::vector<ImageFilter>& GetAfterEverything() const { return m_AfterEverything; }

private:
    void ReleaseTargets();

    std::vector<ImageFilter> m_AfterOpaque;
    std::vector<ImageFilter> m_AfterEverything;
    RenderTexture* m_FirstTarget = nullptr;
    RenderTexture* m_SecondTarget = nullptr;
    RenderTexture* m_ResultTarget = nullptr;
    Rectf m_ScreenRect;
};

// Render textures are on and may have any size; the chain is skipped
// otherwise.
bool CanUseImageFilters();
// True only while an effect's function runs.
bool IsInsideImageFilter();

// Makes texture (null: the screen) the target of a blit. Inside an effect,
// the stage's destination of the source's size keeps the source's depth
// surface, so the effect can depth-test against the scene, and the screen
// as the stage's destination is the camera's rectangle of it.
void SetBlitTarget(RenderTexture* texture, int flags);
// A full-screen quad from source (may be null) into destination through one
// pass of material, or every pass for -1; any other pass is logged and
// nothing is drawn.
void Blit(Texture* source, RenderTexture* destination, Orrex::Material* material, int pass, bool setDestination);
// Blit through the built-in copy material, made on first use.
void BlitCopy(Texture* source, RenderTexture* destination);
// Every pass of material, each texture unit i sampling at offsets[i] texels
// from the quad's coordinates.
void BlitMultiTap(Texture* source, RenderTexture* destination, Orrex::Material* material, int offsetCount,
                  const Vector2f* offsets);
