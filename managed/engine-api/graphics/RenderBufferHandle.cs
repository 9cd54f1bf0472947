using System;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // One colour or depth buffer of a render texture: the texture's instance
    // ID and the device's surface. Opaque to scripts.
    [StructLayout(LayoutKind.Sequential)]
    public struct RenderBufferHandle
    {
#pragma warning disable 169, 649
        internal int m_RenderTextureInstanceID;
        internal IntPtr m_BufferPtr;
#pragma warning restore 169, 649
    }
}
