#pragma once
// What the cloth renderer needs of the cloth component on its game object
// (class 183): the simulated vertices in world space, the source mesh's
// other channels and the new-result mark. Stand-alone, so that the renderer
// does not depend on physics; the cloth component implements it. Main
// thread.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class RenderedCloth
{
public:
    // Brings what the latest steps wrote (torn vertices and triangles
    // included) into the arrays below.
    virtual void UpdateRenderData() = 0;
    // Raised by every step that wrote results; the renderer clears it.
    virtual bool HasNewResults() const = 0;
    virtual void ClearNewResults() = 0;
    // hidden true adds one reason to keep the cloth asleep, false takes one
    // away.
    virtual void SetRendererVisible(bool hidden) = 0;

    virtual uint32_t GetRenderVertexCount() const = 0;
    // World space, GetRenderVertexCount() each.
    virtual const Vector3f* GetDrawPositions() const = 0;
    virtual const Vector3f* GetDrawNormals() const = 0;
    // Triangles of 16-bit indices, GetRenderIndexCount() in all.
    virtual const uint16_t* GetDrawIndices() const = 0;
    virtual uint32_t GetRenderIndexCount() const = 0;
    // The source mesh's channels; empty when the mesh has none.
    virtual const dynamic_array<Vector2f>& GetRenderUV0() const = 0;
    virtual const dynamic_array<Vector2f>& GetRenderUV1() const = 0;
    virtual const dynamic_array<Vector4f>& GetRenderTangents() const = 0;
    // The renderer may resize it to the vertex count.
    virtual dynamic_array<ColorRGBA32>& GetRenderColors() = 0;

protected:
    ~RenderedCloth() {}
};
