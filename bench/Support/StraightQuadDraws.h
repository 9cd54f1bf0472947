#pragma once
// The baseline draws of the scene benchmarks: a cleared 480 x 320 viewport
// seen from (0, 0, -10) through projection, a material's pass 0 set once,
// then the mesh at each world matrix straight through the device. The caller
// waits for the GPU if it measures it.

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/MeshDrawing/MeshDrawing.h"
#include "Runtime/ShaderAssets/Material.h"

#include <vector>

inline void DrawMeshesStraight(GfxDevice& device, Orrex::Material& material, Mesh& mesh, const Matrix4x4f& projection,
                               const float clear[4], const std::vector<Matrix4x4f>& worlds)
{
    device.SetViewport(0, 0, 480, 320);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -10));
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.Clear(kGfxClearColor | kGfxClearDepth, clear, 1.0f, 0);
    const ChannelAssigns* channels = material.SetPass(0);
    for (const Matrix4x4f& world : worlds)
        MeshDrawing::DrawNow(*channels, mesh, world, 0, 0);
}
