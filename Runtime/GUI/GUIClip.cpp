/*
 * Keeps a stack of nested clip rectangles for a GUI pass and expresses the mouse and the drawing
 * set-up in terms of the innermost one. Begin stores the absolute mouse position and pushes a huge
 * root, Push and Pop nest inside it, and End takes the root off. Begin, Push, Pop and SetMatrix go
 * through Apply, which rewrites the event's mouse position and, on repaint, sets the device's
 * projection. The viewport stays the whole screen; clipping relies on a small alpha texture and a
 * matrix that follows the visible rectangle. The stack functions share one global state, which
 * InitializeGUIClipState must create first.
 */
#include "Runtime/GUI/GUIClip.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GUI/InputEvent.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Settings/ScreenManager.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const int kClipTextureSize = 16;
// Hidden, not saved, not editable.
const int kClipTextureHideFlags = 13;

GUIClipState* g_State = nullptr;
Rectf g_GUIClipRect;
// Kept as an instance ID and looked up on each use, so no pointer to the texture is held between
// calls.
int g_ClipTextureID = 0;

Vector2f Project(const Matrix4x4f& matrix, const Vector2f& point)
{
    Vector3f out;
    matrix.ProjectPoint(Vector3f(point.x, point.y, 0.0f), out);
    return Vector2f(out.x, out.y);
}

// The right and bottom edges are outside, so two rectangles that share an edge never both contain
// a point.
bool Contains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

// The projection that draws entry's contents: GUI space through the GUI
// matrix, offset to the entry's render origin, onto the whole screen.
void SetUpDrawing(const GUIClipState& state, const ClipStackEntry& entry)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr || screen->GetWidth() <= 0 || screen->GetHeight() <= 0)
        return;
    const Rectf& rect = entry.physicalRect;
    const float w = std::max(rect.width, 0.0f), h = std::max(rect.height, 0.0f);
    const float ox = RoundHalfUp(rect.x - entry.renderOffset.x), oy = RoundHalfUp(rect.y - entry.renderOffset.y);
    const float screenWidth = float(screen->GetWidth()), screenHeight = float(screen->GetHeight());
    // The projection below stretches the entry's size over the whole screen, and this scale undoes
    // it. With an identity GUI matrix, an 800 wide screen and an entry at x = 100, 200 wide,
    // scrolled by -10 with no render offset, content x = 10 becomes (10 + 100) * 0.25 = 27.5. The
    // left edge q.x is 2.5, so it lands on pixel (27.5 - 2.5) / 200 * 800 = 100.
    const float sx = RoundHalfUp(w) / screenWidth, sy = RoundHalfUp(h) / screenHeight;

    const Vector2f p = Project(state.matrix, Vector2f(ox, oy));
    Matrix4x4f offset;
    offset.SetScale(Vector3f(sx, sy, 1.0f));
    offset.Get(0, 3) = p.x * sx;
    offset.Get(1, 3) = p.y * sy;

    SetGLViewport(Rectf(0.0f, 0.0f, screenWidth, screenHeight));
    GUIClip::SetGUIClipRect(state.visibleRect);

    Vector2f q = Project(state.matrix, Vector2f(-entry.scrollOffset.x, -entry.scrollOffset.y));
    q.x *= sx;
    q.y *= sy;
    const float rw = RoundHalfUp(rect.width), rh = RoundHalfUp(rect.height);
    Matrix4x4f ortho;
    ortho.SetOrtho(q.x, q.x + rw, q.y + rh, q.y, -1.0f, 100.0f);
    float halfX, halfY;
    GetHalfTexelOffset(halfX, halfY);
    ortho.GetPtr()[12] -= ortho.GetPtr()[0] * halfX;
    ortho.GetPtr()[13] -= ortho.GetPtr()[5] * -halfY;

    // The GUI matrix goes into the projection and the view stays identity, so that eye-space
    // positions remain GUI positions, as the clip texture's generated coordinates require.
    Matrix4x4f guiToScreen, projection;
    MultiplyMatrices4x4(&offset, &state.matrix, &guiToScreen);
    MultiplyMatrices4x4(&ortho, &guiToScreen, &projection);
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
}

// The entry must be the top of the stack, because Clip reads the top and not this argument. The
// delta is the difference of two clipped positions, so it follows the GUI matrix's scale. The
// visible rectangle has to be set before SetUpDrawing, which passes it on for clipping.
void Apply(const ClipStackEntry& entry, InputEvent& event, int type)
{
    GUIClipState& state = GetGUIClipState();
    if (!state.clipStack.empty())
    {
        event.mousePosition = GUIClip::Clip(state.absoluteMousePosition);
        state.enabled = Contains(state.clipStack.back().physicalRect,
                                 Project(state.inverseMatrix, state.absoluteMousePosition));
        // A scroll wheel's delta is its scroll amount.
        if (type != InputEvent::kScrollWheel)
        {
            const Vector2f last = GUIClip::Clip(state.lastAbsoluteMousePosition);
            event.delta = Vector2f(event.mousePosition.x - last.x, event.mousePosition.y - last.y);
        }
    }
    // In content coordinates: a scroll of -10 in an entry 200 wide shows x from 10 to 210.
    state.visibleRect = Rectf(-entry.scrollOffset.x, -entry.scrollOffset.y, entry.physicalRect.width,
                              entry.physicalRect.height);
    if (type == InputEvent::kRepaint)
        SetUpDrawing(state, entry);
}

void ApplyTop(InputEvent& event, int type)
{
    GUIClipState& state = GetGUIClipState();
    if (!state.clipStack.empty())
    {
        const ClipStackEntry top = state.clipStack.back();
        Apply(top, event, type);
    }
}

Texture2D* FindClipTexture()
{
    return dynamic_cast<Texture2D*>(FindLiveObjectByInstanceID(g_ClipTextureID));
}
} // namespace

void InitializeGUIClipState()
{
    if (g_State == nullptr)
        g_State = ORREX_NEW(GUIClipState, kMemDefault)();
}

void CleanupGUIClipState()
{
    ORREX_DELETE(g_State, kMemDefault);
    g_State = nullptr;
}

GUIClipState* GetGUIClipStatePtr()
{
    return g_State;
}

// Dereferences without a check, so it is valid only between InitializeGUIClipState and
// CleanupGUIClipState.
GUIClipState& GetGUIClipState()
{
    return *g_State;
}

namespace GUIClip
{
// Expects the event's mouse position to be absolute. The matrix returns to identity and leftover
// entries are dropped, so nothing from an earlier pass carries over except the absolute scroll.
void Begin(InputEvent& event, int type)
{
    GUIClipState& state = GetGUIClipState();
    state.absoluteMousePosition = event.mousePosition;
    state.lastAbsoluteMousePosition = Vector2f(event.mousePosition.x - event.delta.x,
                                               event.mousePosition.y - event.delta.y);
    state.clipStack.clear();
    state.matrix = Matrix4x4f::identity;
    state.inverseMatrix = Matrix4x4f::identity;

    // Far beyond any screen, so that the root clips nothing.
    ClipStackEntry root;
    // The scroll of 10000 cancels the rectangle's origin of -10000: with no absolute scroll, a
    // mouse at x = 50 clips to 50 - 10000 + 10000 = 50.
    root.physicalRect = Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
    root.scrollOffset = state.absoluteGUIScroll + Vector2f(10000.0f, 10000.0f);
    root.globalScrollOffset = state.absoluteGUIScroll;
    state.clipStack.push_back(root);
    Apply(root, event, type);
}

void Push(InputEvent& event, int type, const Rectf& screenRect, Vector2f scrollOffset, const Vector2f& renderOffset,
          bool resetOffset)
{
    GUIClipState& state = GetGUIClipState();
    if (state.clipStack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const ClipStackEntry& parent = state.clipStack.back();
    const Rectf& p = parent.physicalRect;
    // screenRect is in the parent's content coordinates. For a parent at x = 100 scrolled by -10,
    // a rectangle at x = 5, 50 wide, spans 95 to 145. The left cut then moves x0 to 100 and adds
    // -5 to the scroll, leaving a width of 45 with the contents in place.
    float x0 = screenRect.x + p.x + parent.scrollOffset.x;
    float y0 = screenRect.y + p.y + parent.scrollOffset.y;
    float x1 = x0 + screenRect.width;
    float y1 = y0 + screenRect.height;
    // What is cut off at the left or top scrolls the contents instead.
    if (x0 < p.x)
    {
        scrollOffset.x += x0 - p.x;
        x0 = p.x;
    }
    if (y0 < p.y)
    {
        scrollOffset.y += y0 - p.y;
        y0 = p.y;
    }
    // The outer max keeps sizes from going negative: a rectangle entirely outside its parent ends
    // up with zero width or height.
    x1 = std::max(std::min(x1, p.x + p.width), x0);
    y1 = std::max(std::min(y1, p.y + p.height), y0);

    ClipStackEntry entry;
    entry.physicalRect = Rectf(x0, y0, x1 - x0, y1 - y0);
    entry.scrollOffset = scrollOffset;
    entry.globalScrollOffset = parent.globalScrollOffset + scrollOffset;
    // A reset cancels the entry's own position when drawing: with an identity matrix, content x
    // lands on pixel x - renderOffset.x. Without one, children keep their ancestor's offset and so
    // draw relative to the same origin.
    entry.renderOffset = resetOffset ? Vector2f(x0 + scrollOffset.x + renderOffset.x, y0 + scrollOffset.y + renderOffset.y)
                                     : parent.renderOffset;
    // The parent reference may dangle once the vector grows, so it is not used after this; Apply
    // gets the local entry.
    state.clipStack.push_back(entry);
    Apply(entry, event, type);
}

// The root cannot be popped here; only End or EndThroughException removes it. Applying the new top
// puts the event's mouse back into the parent's coordinates.
void Pop(InputEvent& event, int type)
{
    GUIClipState& state = GetGUIClipState();
    if (state.clipStack.size() <= 1)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    state.clipStack.pop_back();
    ApplyTop(event, type);
}

// Recomputes the event from the stored absolute mouse position, so a value from
// SetAbsoluteMousePosition reaches the event here or at the next push, pop or matrix change.
void Reapply(InputEvent& event, int type)
{
    ApplyTop(event, type);
}

// A balanced pass leaves just the root. Otherwise at most one entry is taken off, and the next
// Begin clears whatever remains.
void End(int type)
{
    std::vector<ClipStackEntry>& stack = GetGUIClipState().clipStack;
    if (stack.size() == 1)
    {
        stack.pop_back();
        return;
    }
    // A used or ignored event may leave a pass early.
    if (type == InputEvent::kIgnore || type == InputEvent::kUsed)
    {
        if (!stack.empty())
            stack.pop_back();
        return;
    }
    if (stack.size() >= 2)
    {
        ErrorString(FormatString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are "
                                 "balanced (type:%d)",
                                 type));
        stack.pop_back();
    }
    else
    {
        ErrorString(FormatString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are "
                                 "balanced (type:%d)",
                                 type));
    }
}

// Empties the stack without a balance check. Until the next Begin, Push reports an error and the
// conversions return zero.
void EndThroughException()
{
    GetGUIClipState().clipStack.clear();
}

// The inverse is computed before anything is stored, so a singular matrix leaves the old pair
// intact. Mouse conversion depends on the two matching.
void SetMatrix(InputEvent& event, int type, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    if (!Matrix4x4f::InvertFull(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                    "scale by 0 on Z-axis?");
        return;
    }
    GUIClipState& state = GetGUIClipState();
    state.matrix = matrix;
    state.inverseMatrix = inverse;
    ApplyTop(event, type);
}

const Matrix4x4f& GetMatrix()
{
    return GetGUIClipState().matrix;
}

// For an entry at x = 100 scrolled by -10 and an identity matrix, an absolute x of 130 becomes 130
// + 10 - 100 = 40.
Vector2f Clip(const Vector2f& absolute)
{
    const GUIClipState& state = GetGUIClipState();
    if (state.clipStack.empty())
        return Vector2f();
    const ClipStackEntry& top = state.clipStack.back();
    const Vector2f p = Project(state.inverseMatrix, absolute);
    return Vector2f(p.x - top.scrollOffset.x - top.physicalRect.x, p.y - top.scrollOffset.y - top.physicalRect.y);
}

Vector2f Unclip(const Vector2f& clipped)
{
    const GUIClipState& state = GetGUIClipState();
    if (state.clipStack.empty())
        return Vector2f();
    const ClipStackEntry& top = state.clipStack.back();
    const Vector2f p = Project(state.matrix, clipped);
    return Vector2f(p.x + top.scrollOffset.x + top.physicalRect.x, p.y + top.scrollOffset.y + top.physicalRect.y);
}

// Only moves the rectangle: its size is kept and the GUI matrix is not applied, unlike for points.
Rectf Clip(const Rectf& absolute)
{
    const GUIClipState& state = GetGUIClipState();
    if (state.clipStack.empty())
        return Rectf();
    const ClipStackEntry& top = state.clipStack.back();
    return Rectf(absolute.x - top.globalScrollOffset.x - top.physicalRect.x,
                 absolute.y - top.globalScrollOffset.y - top.physicalRect.y, absolute.width, absolute.height);
}

Rectf Unclip(const Rectf& clipped)
{
    const GUIClipState& state = GetGUIClipState();
    if (state.clipStack.empty())
        return Rectf();
    const ClipStackEntry& top = state.clipStack.back();
    return Rectf(clipped.x + top.scrollOffset.x + top.physicalRect.x, clipped.y + top.scrollOffset.y + top.physicalRect.y,
                 clipped.width, clipped.height);
}

Rectf GetTopRect()
{
    const GUIClipState& state = GetGUIClipState();
    return state.clipStack.empty() ? Rectf() : state.clipStack.back().physicalRect;
}

const Rectf& GetVisibleRect()
{
    return GetGUIClipState().visibleRect;
}

bool GetEnabled()
{
    return GetGUIClipState().enabled;
}

// Holds only until the next Apply on a non-empty stack, which sets the flag from the mouse
// position again.
void SetEnabled(bool enabled)
{
    GetGUIClipState().enabled = enabled;
}

const Vector2f& GetAbsoluteMousePosition()
{
    return GetGUIClipState().absoluteMousePosition;
}

void SetAbsoluteMousePosition(const Vector2f& position)
{
    GetGUIClipState().absoluteMousePosition = position;
}

// Takes effect at the next Begin, which builds the root from it.
void SetAbsoluteGUIScroll(const Vector2f& scroll)
{
    GetGUIClipState().absoluteGUIScroll = scroll;
}

void SetGUIClipRect(const Rectf& rect)
{
    g_GUIClipRect = rect;
    const float infinity = std::numeric_limits<float>::infinity();
    Matrix4x4f k = Matrix4x4f::identity;
    // Maps the rectangle onto the 14 inner texels of the 16 texel clip texture: 0.875 is 14/16 and
    // 0.0625 is 1/16. For x = 100 and width 200, the left edge gives 0.0625 and the right edge at
    // 300 gives 0.9375, so anything beyond falls on the border.
    k.Get(0, 0) = rect.width > 0.0f ? 0.875f / rect.width : infinity;
    k.Get(1, 1) = rect.height > 0.0f ? 0.875f / rect.height : infinity;
    k.Get(2, 2) = 0.0f;
    k.Get(2, 3) = 1.0f;
    k.Get(0, 3) = 0.0625f - rect.x * k.Get(0, 0);
    k.Get(1, 3) = 0.0625f - rect.y * k.Get(1, 1);
    GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(kShaderMatGUIClip, k);
}

const Rectf& GetGUIClipRect()
{
    return g_GUIClipRect;
}

void InitializeGUIClipTexture()
{
    if (FindClipTexture() != nullptr)
        return;
    Texture2D* texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
    texture->Reset();
    texture->SetHideFlags(kClipTextureHideFlags);
    // On failure the ID is left unset, so GetGUIClipTexture finds no texture and a later call
    // tries again.
    if (!texture->InitStorage(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, 0, 1))
    {
        Object::DestroyLocked(texture);
        return;
    }
    // Clamping extends the zero border outwards without end, and nearest filtering keeps the step
    // from 255 to 0 sharp instead of blending it.
    texture->SetWrapMode(kTexWrapClamp);
    texture->SetFilterMode(kTexFilterNearest);
    uint8_t* texel = texture->GetRawImageData();
    const int last = kClipTextureSize - 1;
    for (int y = 0; y < kClipTextureSize; ++y)
        for (int x = 0; x < kClipTextureSize; ++x)
            *texel++ = x == 0 || y == 0 || x == last || y == last ? 0 : 255;
    texture->CommitPixels();
    g_ClipTextureID = texture->GetInstanceID();

    ShaderLang::PropertySheet* global = ShaderLang::GetGlobalProperties();
    if (global == nullptr)
        return;
    ShaderLang::TexEnv* env = global->SetTexture(FastPropertyName("_GUIClipTexture"), texture);
    if (env == nullptr)
        return;
    env->SetMatrixProperty(FastPropertyName("_GUIClipTextureMatrix"));
    // Coordinates from the position: the GUI draws with identity view and
    // world matrices, so these are GUI-space positions.
    env->SetTexGen(kTexGenEyeLinear);
}

Texture2D* GetGUIClipTexture()
{
    return FindClipTexture();
}
} // namespace GUIClip
