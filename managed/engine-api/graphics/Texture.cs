using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The base of every texture: its size, sampler settings and device
    // texture; the sampler properties and the two settings of all textures
    // (anisotropic filtering, master texture limit) come from the manifest.
    public partial class Texture : Object
    {
        public Texture()
        {
        }

        // Only render textures can be resized this way.
        public virtual int width
        {
            get { return Internal_GetWidth(this); }
            set { throw new Exception("Texture width and height are read-only for this texture type"); }
        }

        public virtual int height
        {
            get { return Internal_GetHeight(this); }
            set { throw new Exception("Texture width and height are read-only for this texture type"); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetWidth(Texture self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetHeight(Texture self);

        // One over the width and one over the height.
        public Vector2 texelSize
        {
            get
            {
                Vector2 size;
                Internal_GetTexelSize(this, out size);
                return size;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_GetTexelSize(Texture self, out Vector2 output);

        // The texture's name on the graphics device.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetNativeTextureID();
    }
}
