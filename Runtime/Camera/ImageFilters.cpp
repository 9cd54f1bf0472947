/*
 * Runs a camera's image effects as a chain in which each effect reads the texture the one before
 * it wrote. In a frame, Prepare takes two pool textures, then DoRender runs the opaque stage and
 * later the final stage, which returns them. Between the stages the picture stays in one of those
 * two textures or in the caller's target, and GetSourceTarget picks the one the final stage reads.
 * While a stage runs, the globals below tell SetBlitTarget where it started and where it must end.
 */
#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Texture/RenderBufferManager.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include "Runtime/Math/Rect.h"

#include <algorithm>

// Shared with the blit routines (ImageFilterBlit.cpp).
bool g_InsideImageFilter = false;
// Stays the texture the stage started from, even when later effects read others. The first target
// is taken with a depth buffer and the spares are not, so this is where scene depth can be found.
RenderTexture* g_StageSource = nullptr;
RenderTexture* g_StageDestination = nullptr;
Rectf g_StageScreenRect;

namespace
{
int ComponentPosition(Object* object)
{
    // Anything that isn't a component on a game object gets -1, which sorts it ahead of all real
    // components.
    if (object == nullptr || !object->IsDerivedFrom(ClassID::Component))
        return -1;
    const Orrex::Component* component = static_cast<const Orrex::Component*>(object);
    const Orrex::GameObject* gameObject = component->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentIndex(component) : -1;
}

// [Units: pixels] The current camera's pixel rect (the window without one),
// the size a full-screen temporary takes.
void CurrentTargetSize(int& width, int& height)
{
    const RenderManager* manager = GetRenderManagerPtr();
    const Rectf rect = GetCameraOrWindowRect(manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr);
    // Rounds to the nearest pixel, so 799.6 becomes 800, and never goes below 1, so an empty
    // rectangle still gives a usable texture size.
    width = std::max(1, int(rect.width + 0.5f));
    height = std::max(1, int(rect.height + 0.5f));
}

RenderTexture* TakeTemporary(bool depth, bool hdr)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    int width, height;
    CurrentTargetSize(width, height);
    // sRGB conversion is asked for only in linear colour space with an LDR format; HDR textures
    // hold linear values.
    const int readWrite = GetActiveColorSpace() == kLinearColorSpace && !hdr ? kRTReadWriteSRGB : kRTReadWriteLinear;
    RenderTexture* texture = pool->GetTempBuffer(width, height, depth ? kDepthFormat24 : kDepthFormatNone,
                                                 hdr ? kRTFormatDefaultHDR : kRTFormatDefault, false, false, readWrite);
    // BindSource reads the sign of the texel height to decide on a flip. DoRender sets it again on
    // the source after an effect has run.
    if (texture != nullptr)
        Texture::FixTexelHeightSign(*texture, true);
    return texture;
}

void GiveBack(RenderTexture* texture)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (texture != nullptr && pool != nullptr)
        pool->ReleaseTempBuffer(texture);
}
} // namespace

bool CanUseImageFilters()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.npot != kNPOTNone;
}

bool IsInsideImageFilter()
{
    return g_InsideImageFilter;
}

ImageFilters::~ImageFilters()
{
    ReleaseTargets();
}

void ImageFilters::ReleaseTargets()
{
    // GiveBack accepts null, and both pointers are cleared afterwards. Prepare, the final stage
    // and the destructor can therefore each call this without returning a texture twice.
    GiveBack(m_FirstTarget);
    GiveBack(m_SecondTarget);
    m_FirstTarget = m_SecondTarget = nullptr;
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaque : m_AfterEverything;
    const int position = ComponentPosition(filter.component);
    auto insertAt = list.begin();
    // Walks backwards to the last entry whose position isn't greater and inserts behind it. With
    // positions 1, 3, 3, 5, a new 3 goes between the second 3 and the 5; if no entry qualifies it
    // goes to the front. Positions are looked up at insertion and not stored, so reordering
    // components later doesn't reorder the list.
    for (auto it = list.end(); it != list.begin();)
    {
        --it;
        if (ComponentPosition(it->component) <= position)
        {
            insertAt = it + 1;
            break;
        }
    }
    list.insert(insertAt, filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    // The stage flag isn't compared, which is why both lists are searched.
    const auto same = [&filter](const ImageFilter& entry) {
        return entry.component == filter.component && entry.renderFunc == filter.renderFunc;
    };
    m_AfterOpaque.erase(std::remove_if(m_AfterOpaque.begin(), m_AfterOpaque.end(), same), m_AfterOpaque.end());
    m_AfterEverything.erase(std::remove_if(m_AfterEverything.begin(), m_AfterEverything.end(), same),
                            m_AfterEverything.end());
}

void ImageFilters::Prepare(bool opaqueEffects, bool hdr)
{
    if (!HasEffects() && !opaqueEffects)
        return;
    if (!CanUseImageFilters())
    {
        // Static, so the message appears once per run and not for every camera and frame.
        static bool logged = false;
        if (!logged)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        logged = true;
        return;
    }
    // A frame whose final stage never ran still holds the last pair.
    ReleaseTargets();
    m_FirstTarget = TakeTemporary(true, hdr);
    // The second target can receive the opaque stage's output, so a single converting effect in
    // that stage makes it LDR, while the first target keeps the camera's format.
    bool secondHDR = hdr;
    for (const ImageFilter& filter : m_AfterOpaque)
        if (filter.transformsToLDR)
            secondHDR = false;
    m_SecondTarget = TakeTemporary(false, secondHDR);
}

RenderTexture* ImageFilters::GetSourceTarget(bool opaqueEffects, bool direct) const
{
    // No opaque effect has moved the picture, so it is still where the camera drew it.
    if (m_AfterOpaque.empty())
        return m_FirstTarget;
    if (m_AfterEverything.empty() && !opaqueEffects)
        return m_FirstTarget;
    // With opaqueEffects the opaque stage ends in the second target, so that is what both branches
    // return in that case.
    if (direct)
        return opaqueEffects ? m_SecondTarget : m_FirstTarget;
    return m_SecondTarget;
}

void ImageFilters::DoRender(RenderTexture* target, bool opaqueEffects, bool opaqueStage, bool direct, bool hdr)
{
    if (!CanUseImageFilters())
        return;
    // Stays the result if the stage runs no effect and makes no copy.
    m_ResultTarget = RenderTexture::GetActive();

    const std::vector<ImageFilter>& list = opaqueStage ? m_AfterOpaque : m_AfterEverything;
    RenderTexture* source;
    RenderTexture* lastDestination;
    if (opaqueStage)
    {
        source = m_FirstTarget;
        // The whole condition is evaluated before the "?". With opaqueEffects set the stage always
        // ends in the second target; without it, a waiting final effect or direct sends it to
        // target.
        lastDestination = !opaqueEffects && (!m_AfterEverything.empty() || direct) ? target : m_SecondTarget;
    }
    else
    {
        source = GetSourceTarget(opaqueEffects, direct);
        lastDestination = target;
    }
    g_StageSource = source;
    g_StageDestination = lastDestination;
    g_StageScreenRect = m_ScreenRect;

    const auto isTarget = [this](const RenderTexture* texture) {
        return texture == m_FirstTarget || texture == m_SecondTarget;
    };
    // The spare is the texture the next effect may write. For three effects without HDR, with F
    // the first target and T a temporary: the first goes F to T, the second T to F, the third F to
    // the last destination.
    RenderTexture* spare = nullptr;
    bool hdrActive = hdr;
    // A copy: an effect may add or remove effects while it runs.
    const std::vector<ImageFilter> effects = list;
    for (size_t i = 0; i < effects.size(); ++i)
    {
        const ImageFilter& filter = effects[i];
        RenderTexture* destination;
        if (i + 1 == effects.size())
            destination = lastDestination;
        else
        {
            // From here on the chain needs LDR textures, so an HDR spare is swapped for a fresh
            // one. If the spare was one of the two targets, the member must follow to the new
            // texture, or ReleaseTargets would return the old one a second time. The last effect
            // skips this because its destination is already fixed.
            if (filter.transformsToLDR && hdrActive)
            {
                RenderTexture* fresh = TakeTemporary(false, false);
                hdrActive = false;
                if (spare == m_FirstTarget && spare != nullptr)
                    m_FirstTarget = fresh;
                else if (spare == m_SecondTarget && spare != nullptr)
                    m_SecondTarget = fresh;
                GiveBack(spare);
                spare = fresh;
            }
            if (spare == nullptr)
                spare = TakeTemporary(false, hdrActive);
            destination = spare;
        }

        // Up only during the call, so blits made outside an effect aren't mistaken for the stage's
        // own.
        g_InsideImageFilter = true;
        filter.renderFunc(filter.component, source, destination);
        g_InsideImageFilter = false;

        // After the drop to LDR this effect's source must not become the next spare. It goes back
        // to the pool, with the member cleared first against a double release, and the null source
        // makes the next effect that needs a spare take an LDR one.
        if (filter.transformsToLDR && hdr && !hdrActive && source != nullptr)
        {
            if (source == m_FirstTarget)
                m_FirstTarget = nullptr;
            else if (source == m_SecondTarget)
                m_SecondTarget = nullptr;
            GiveBack(source);
            source = nullptr;
        }
        if (source != nullptr)
            Texture::FixTexelHeightSign(*source, true);
        // The last effect leaves the spare unused; it goes back now, or every
        // chain of three or more would keep one pool texture for good.
        if (spare != nullptr && spare != destination && !isTarget(spare))
            GiveBack(spare);
        spare = source;
        source = destination;
    }

    bool copied = false;
    // No final effect will carry the picture to target, so a plain copy does it.
    if (!opaqueStage && opaqueEffects && m_AfterEverything.empty())
    {
        BlitCopy(source, target);
        copied = true;
    }
    if (!effects.empty() || copied)
        m_ResultTarget = lastDestination;

    // After two effects the temporary that was the last one's source is still held here.
    if (spare != nullptr && !isTarget(spare))
        GiveBack(spare);
    // The stage's last destination is the caller's texture, not the pool's.
    if (source != nullptr && source != lastDestination && !isTarget(source))
        GiveBack(source);

    if (!opaqueStage)
    {
        // Must come before ReleaseTargets, which clears m_SecondTarget and returns its texture to
        // the pool; the result must not point at a returned texture.
        if (m_ResultTarget == m_SecondTarget)
            m_ResultTarget = nullptr;
        ReleaseTargets();
    }
    g_StageSource = g_StageDestination = nullptr;
    GetGfxDevice().SetSRGBWrite(false);
}
