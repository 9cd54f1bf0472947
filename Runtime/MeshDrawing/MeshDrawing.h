#pragma once
// Drawing a mesh at once with whatever pass and render state are current,
// outside the renderer loop: Graphics.DrawMeshNow, and the per-submesh draw
// of the renderers. Main thread only.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class ChannelAssigns;
class Mesh;
class VBO;

namespace MeshDrawing
{
// One submesh through the mesh's shared vertex buffer; nothing without one.
// An index past the last submesh (-1 among them) draws the last one.
void DrawSubMesh(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex);
// missingChannels: the channels the pass wants that the buffer lacks.
void DrawSubMeshWithBuffer(VBO& vbo, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex,
                           uint32_t missingChannels);
// The mesh at the matrix: the current camera's view (when there is one)
// and the matrix as the world, every submesh for -1; the device's view and
// world matrices are put back afterwards.
void DrawNow(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex,
             int transformType);
// DrawNow with transform type 2.
void DrawAtMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex);
// DrawNow with the rotation and position (no scale), transform type 1.
void DrawAtPositionRotation(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position,
                            const Quaternionf& rotation, int subMeshIndex);

// The current camera's world-to-camera matrix; false without a current
// camera. The cameras install it; without a source there is no camera.
typedef bool (*CurrentCameraView)(Matrix4x4f& worldToCamera);
void SetCurrentCameraViewSource(CurrentCameraView source);
} // namespace MeshDrawing
