#pragma once
// The immediate-mode GUI's clip stack: nested rectangles (groups, scroll
// views, windows) that translate between absolute screen space (pixels, y
// down) and the innermost group's space, clip mouse input, and set up the
// projection and the clip texture for drawing. One process-wide state, made
// at engine start-up. Main thread only.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

struct InputEvent;
class Texture2D;

struct ClipStackEntry
{
    // In GUI space, already cut to the parent.
    Rectf physicalRect;
    // Subtracted when converting points into the entry.
    Vector2f scrollOffset;
    // This entry's scroll offset and its ancestors'.
    Vector2f globalScrollOffset;
    // The origin drawing uses.
    Vector2f renderOffset;
};

struct GUIClipState
{
    std::vector<ClipStackEntry> clipStack; // top at the end
    Matrix4x4f matrix = Matrix4x4f::identity;
    Matrix4x4f inverseMatrix = Matrix4x4f::identity;
    Vector2f absoluteMousePosition;
    Vector2f lastAbsoluteMousePosition;
    Vector2f absoluteGUIScroll;
    Rectf visibleRect;
    // Whether the mouse is inside the top entry; recomputed at every apply.
    bool enabled = false;
};

// The engine's start-up and cleanup entries.
void InitializeGUIClipState();
void CleanupGUIClipState();
// Null outside start-up .. cleanup.
GUIClipState* GetGUIClipStatePtr();
GUIClipState& GetGUIClipState();

namespace GUIClip
{
// Each takes the current event and its type, and writes the event's mouse
// position and delta clipped into the new top entry.
void Begin(InputEvent& event, int type);
void Push(InputEvent& event, int type, const Rectf& screenRect, Vector2f scrollOffset, const Vector2f& renderOffset,
          bool resetOffset);
void Pop(InputEvent& event, int type);
void Reapply(InputEvent& event, int type);
// A balanced pass ends with one entry; types 11 and 12 may leave more.
void End(int type);
// The exit of a pass whose script threw.
void EndThroughException();
// A matrix without an inverse is refused and logged.
void SetMatrix(InputEvent& event, int type, const Matrix4x4f& matrix);
const Matrix4x4f& GetMatrix();

// Absolute to clipped and back; zero with an empty stack.
Vector2f Clip(const Vector2f& absolute);
Vector2f Unclip(const Vector2f& clipped);
Rectf Clip(const Rectf& absolute);
Rectf Unclip(const Rectf& clipped);

// The top entry's rectangle; zero with an empty stack.
Rectf GetTopRect();
const Rectf& GetVisibleRect();
bool GetEnabled();
void SetEnabled(bool enabled);
const Vector2f& GetAbsoluteMousePosition();
void SetAbsoluteMousePosition(const Vector2f& position);
void SetAbsoluteGUIScroll(const Vector2f& scroll);

// The rectangle (GUI space) the clip texture lets through; written into the
// device's "_GUIClipTextureMatrix" so that it maps onto texels 1 to 14.
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();
// The 16 x 16 alpha mask (0 on its outer ring, 255 inside) as the global
// "_GUIClipTexture", made once.
void InitializeGUIClipTexture();
Texture2D* GetGUIClipTexture();
} // namespace GUIClip
