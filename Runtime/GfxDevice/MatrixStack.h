#pragma once
// A 16-deep stack of 4x4 matrices. The scripts' GL.PushMatrix and
// GL.PopMatrix keep three of them, for the device's view, world and
// projection matrices.

#include "Runtime/Math/Matrix4x4.h"

class MatrixStack
{
public:
    enum
    {
        kStackDepth = 16
    };

    // Depth 1 with the identity on top; the slots above hold identities too.
    MatrixStack();

    void Reset();
    // Copies the matrix over the current top, then deepens the stack. A full
    // stack logs "Matrix stack full depth reached" and is left unchanged.
    void Push(const Matrix4x4f& matrix);
    // The bottom slot is never popped: at depth 1 it logs "Matrix stack empty".
    void Pop();

    const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kStackDepth];
    int m_Depth;
};

class GfxDevice;

// The three stacks of the scripts' GL class.
struct DeviceMatrixStacks
{
    MatrixStack view;
    MatrixStack world;
    MatrixStack projection;

    // Pushes the device's view, world and projection matrices.
    void Push(const GfxDevice& device);
    // Pops all three and sets the tops on the device: view first, because
    // setting the view resets the world matrix.
    void Pop(GfxDevice& device);
};
