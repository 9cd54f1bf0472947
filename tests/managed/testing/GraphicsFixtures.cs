using System.Runtime.CompilerServices;
using OrrexEngine;

namespace OrrexTesting
{
    // What the graphics tests read or set natively; the test runner binds
    // these. The device calls need the recording device (--bundle).
    public static class GraphicsFixtures
    {
        // Recorded calls of the device operation (e.g. "SetTextureParams").
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int DeviceCallCount(string name);

        // The arguments of its last call, space separated; "" for none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LastDeviceCall(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearDeviceCalls();

        // Render textures and cube maps as an OpenGL ES 2.0 device has them;
        // the recording device starts without.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EnableRenderTextures();

        // The anisotropy range the textures' settings clamp to.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int MinAnisotropy();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int MaxAnisotropy();

        // Whether scripts may read the screen back; allowed at start.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetScreenReadAllowed(bool allowed);

        // The device's current world and view matrices.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDeviceMatrices(ref Matrix4x4 world, ref Matrix4x4 view);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetDeviceMatrices(out Matrix4x4 world, out Matrix4x4 view);

        // The enabled global shader keywords, one bit each.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long ShaderKeywordMask();

        // The shader of the last pass Material.SetPass activated, and
        // forgetting it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Shader ScriptSetPassShader();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ForgetScriptSetPass();

        // Native blocks of MaterialPropertyBlock objects not yet released.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LivePropertyBlocks();

        // The subset the renderer's material at index draws; -1 past its
        // materials.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SubsetIndex(Renderer renderer, int index);
    }
}
