#pragma once
// The components of other libraries that a mesh filter hands its mesh to:
// the mesh renderer (class 23) and the mesh particle emitter (class 87 and
// derived). Their libraries fill the entries when they start; tests fill them
// with recorders. An empty pair means the component kind is absent and the
// filter leaves it alone. Main thread.

#include "Runtime/BaseClasses/PPtr.h"

class Mesh;
namespace Orrex
{
class Component;
}

struct MeshComponentEntries
{
    PPtr<Mesh> (*getRendererMesh)(Orrex::Component& renderer);
    void (*setRendererMesh)(Orrex::Component& renderer, PPtr<Mesh> mesh);
    PPtr<Mesh> (*getEmitterMesh)(Orrex::Component& emitter);
    void (*setEmitterMesh)(Orrex::Component& emitter, PPtr<Mesh> mesh);
};

// Every entry empty until a library fills it.
MeshComponentEntries& GetMeshComponentEntries();
