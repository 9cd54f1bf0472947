using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A shader asset, and the state every shader reads: the global
    // properties and keywords. isSupported, renderQueue, maximumLOD and
    // globalMaximumLOD come from the manifest.
    public partial class Shader : Object
    {
        public Shader()
        {
        }

        // A shader the level's script mapper lists under the name; null
        // without one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Shader Find(string name);

        // A shader of the built-in resources.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Shader FindBuiltin(string name);

        // Keywords choose between the compiled variants of a program; at
        // most 64 distinct names are known.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EnableKeyword(string keyword);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DisableKeyword(string keyword);

        // The same ID for the same name; -1 for null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PropertyToID(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalFloat(string propertyName, float value);

        public static void SetGlobalVector(string propertyName, Vector4 vector)
        {
            SetGlobalColor(propertyName, vector);
        }

        // The texture must exist.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalTexture(string propertyName, Texture tex);

        // For a name SetGlobalTexture has set.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalTexGenMode(string propertyName, int mode);

        // The global matrix property that transforms the texture's coordinates.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalTextureMatrixName(string propertyName, string matrixName);

        // Builds every loaded shader's programs now rather than at first use.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WarmupAllShaders();
    }
}
