using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Six square faces of one size, numbered +X, -X, +Y, -Y, +Z, -Z (0 to 5);
    // format comes from the manifest.
    public partial class Cubemap : Texture
    {
        public Cubemap(int size, int format, bool mipmap)
        {
            Internal_Create(this, size, format, mipmap);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Create(Cubemap mono, int size, int format, bool mipmap);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetPixel(int face, int x, int y);

        public Color[] GetPixels(int face)
        {
            return GetPixels(face, 0);
        }

        // The whole face at that level.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color[] GetPixels(int face, int miplevel);

        public void SetPixels(Color[] colors, int face)
        {
            SetPixels(colors, face, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPixels(Color[] colors, int face, int miplevel);

        public void Apply()
        {
            Apply(true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Apply(bool updateMipmaps);
    }
}
