/*
 * Draws submeshes immediately through a mesh's shared vertex buffer. The matrix and position forms
 * both end in DrawNow, which sets the device's view and world matrices, draws through DrawSubMesh
 * and restores the matrices. DrawSubMesh fetches the buffer, and DrawSubMeshWithBuffer turns the
 * submesh's ranges into one indexed draw.
 */
#include "Runtime/MeshDrawing/MeshDrawing.h"

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

namespace MeshDrawing
{
namespace
{
CurrentCameraView g_CameraView = nullptr;
}

void SetCurrentCameraViewSource(CurrentCameraView source)
{
    g_CameraView = source;
}

void DrawSubMesh(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex)
{
    // Filled in by GetSharedVBO and handed on, so the draw knows which wanted channels the buffer
    // lacks.
    uint32_t missing = 0;
    VBO* vbo = mesh.GetSharedVBO(channels.GetSourceMap(), missing);
    if (vbo == nullptr)
        return;
    DrawSubMeshWithBuffer(*vbo, mesh, channels, subMeshIndex, missing);
}

void DrawSubMeshWithBuffer(VBO& vbo, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex,
                           uint32_t missingChannels)
{
    // An empty mesh must leave here, or count - 1 below would wrap.
    int count = mesh.GetSubMeshCount();
    if (count == 0)
        return;
    // Taken as unsigned, -1 is past the last submesh too.
    uint32_t index = (uint32_t)subMeshIndex;
    // With 3 submeshes, -1 becomes 4294967295 and is clamped to 2.
    if (index >= (uint32_t)count)
        index = (uint32_t)count - 1;
    const SubMesh& subMesh = mesh.GetSubMesh((int)index);
    vbo.DrawIndexed(channels, subMesh.firstByte, subMesh.indexCount, subMesh.isTriStrip ? 1 : 0,
                    subMesh.triangleCount, subMesh.firstVertex, subMesh.vertexCount, missingChannels);
}

void DrawNow(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex,
             int transformType)
{
    GfxDevice& device = GetGfxDevice();
    // Copies, not references, so the setters below cannot change the saved values.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();

    Matrix4x4f cameraView;
    // When the source returns false, the device's present view stays in use.
    if (g_CameraView != nullptr && g_CameraView(cameraView))
        device.SetViewMatrix(cameraView);
    device.SetWorldMatrixAndType(matrix, transformType);
    // -1 has to be expanded here, because DrawSubMesh would take it as the last submesh alone.
    if (subMeshIndex == -1)
    {
        for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawSubMesh(channels, mesh, i);
    }
    else
    {
        DrawSubMesh(channels, mesh, subMeshIndex);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void DrawAtMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex)
{
    DrawNow(channels, mesh, matrix, subMeshIndex, 2);
}

void DrawAtPositionRotation(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position,
                            const Quaternionf& rotation, int subMeshIndex)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawNow(channels, mesh, matrix, subMeshIndex, 1);
}
} // namespace MeshDrawing
