#pragma once
// What the skinned mesh renderer needs of a skinned cloth attached to it:
// the cloth sets itself on the renderer (SkinnedMeshRenderer::SetCloth) and
// clears itself again before it goes. Stand-alone, so that the renderer does
// not depend on physics. Main thread.

class SkinnedMeshCloth
{
public:
    // How many reasons keep the cloth asleep; above 0 it is paused.
    virtual int GetRendererPauseCount() const = 0;
    // hidden true adds one reason to sleep, false takes one away.
    virtual void SetRendererVisible(bool hidden) = 0;
    // The skinned vertices of the cloth pass: positions, then normals and
    // tangents (null when the mesh has none), each vertex stride bytes on.
    virtual void SetSkinnedVertices(const void* positions, const void* normals, const void* tangents, int stride) = 0;

protected:
    ~SkinnedMeshCloth() {}
};
