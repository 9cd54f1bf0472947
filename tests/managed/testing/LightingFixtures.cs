using System.Runtime.CompilerServices;
using OrrexEngine;

namespace OrrexTesting
{
    // What the lighting tests read or set natively; the test runner binds
    // these (--bundle).
    public static class LightingFixtures
    {
        // The fog mode the device draws with (0 off).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ActiveFogMode();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetActiveFogMode(int mode);

        // Fog start, end and density (x, y, z) and colour as the device holds them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetDeviceFog(out Vector4 distances, out Color color);

        // A new native flare asset with its default element.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Flare NewFlare();

        // The flare manager's record of a light or lens flare: the flare's
        // instance ID (-1 without a record), brightness, layer mask, colour.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int FlareRecordFlare(Component component);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float FlareRecordBrightness(Component component);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int FlareRecordLayers(Component component);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetFlareRecordColor(Component component, out Color color);

        // A line renderer's points and stored colours (end false: the start colour).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LineVertexCount(LineRenderer line);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetLinePosition(LineRenderer line, int index, out Vector3 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetLineColor(LineRenderer line, bool end, out Color32 color);

        // Whether the renderer's bounds were marked changed since they were
        // last computed (reading bounds computes them).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool BoundsChanged(Renderer renderer);

        // Whether the renderer is registered in the scene, so cameras draw it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool InScene(Renderer renderer);

        // Whether the light's fixed-function device record is up to date.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool DeviceLightValid(Light light);

        // The LOD selection's bias.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float LODBias();

        // A resolution change waits for the end of the frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool ResolutionRequested();

        // Four probes at the corners of a tetrahedron; coefficient k of probe
        // p is p * 100 + k.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern LightProbes NewLightProbes();

        // Levels without renderers at the screen heights, in place of the
        // group's.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLODLevels(LODGroup group, float[] screenRelativeHeights);

        // The first level's switch distance in the LOD manager's record of
        // the group; -1 without a record.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float LODRecordDistance(LODGroup group);

        // The portal's index in the scene's occlusion data; -1 while not
        // registered.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PortalIndex(OcclusionPortal portal);
    }
}
