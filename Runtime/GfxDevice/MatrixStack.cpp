/*
 * Keeps matrices in fixed arrays whose live slot is m_Depth - 1, with the depth held between 1 and
 * 16, and moves the device's three matrices in and out of such stacks.
 */
#include "Runtime/GfxDevice/MatrixStack.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Core/Utilities/LogAssert.h"

MatrixStack::MatrixStack()
{
    for (Matrix4x4f& matrix : m_Matrices)
        matrix.SetIdentity();
    m_Depth = 1;
}

void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Matrices[0].SetIdentity();
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    if (m_Depth >= kStackDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    // From depth 1, Push(A) fills slot 0 and makes slot 1 the top, so GetMatrix returns slot 1
    // until the matching Pop brings A back.
    m_Matrices[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth > 1)
        --m_Depth;
    else
        ErrorString("Matrix stack empty");
}

void DeviceMatrixStacks::Push(const GfxDevice& device)
{
    view.Push(device.GetViewMatrix());
    world.Push(device.GetWorldMatrix());
    projection.Push(device.GetProjectionMatrix());
}

void DeviceMatrixStacks::Pop(GfxDevice& device)
{
    view.Pop();
    world.Pop();
    projection.Pop();
    device.SetViewMatrix(view.GetMatrix());
    device.SetWorldMatrix(world.GetMatrix());
    device.SetProjectionMatrix(projection.GetMatrix());
}
