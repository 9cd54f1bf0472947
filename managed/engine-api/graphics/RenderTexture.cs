using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A texture cameras draw into. Size and formats are settings until the
    // device surfaces exist (Create, first activation, or a buffer asked
    // for); then they are refused. Formats are the engine's render-texture
    // codes (7 is the device's default). depth, format, isCubemap,
    // useMipMap, sRGB, isPowerOfTwo, active and enabled come from the manifest.
    public partial class RenderTexture : Texture
    {
        public RenderTexture(int width, int height, int depth, int format, int readWrite)
        {
            Internal_CreateRenderTexture(this);
            this.width = width;
            this.height = height;
            this.depth = depth;
            this.format = format;
            // readWrite 2 is always sRGB, 1 never, 0 follows the colour space.
            bool sRGB = readWrite == 2 || (readWrite == 0 && QualitySettings.activeColorSpace == ColorSpace.Linear);
            Internal_SetSRGBReadWrite(sRGB);
            isPowerOfTwo = Mathf.IsPowerOfTwo(width) && Mathf.IsPowerOfTwo(height);
        }

        public RenderTexture(int width, int height, int depth, int format)
            : this(width, height, depth, format, 0)
        {
        }

        public RenderTexture(int width, int height, int depth)
            : this(width, height, depth, 7, 0)
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateRenderTexture(RenderTexture rt);

        public static RenderTexture GetTemporary(int width, int height)
        {
            return GetTemporary(width, height, 0, 7, 0);
        }

        public static RenderTexture GetTemporary(int width, int height, int depthBuffer)
        {
            return GetTemporary(width, height, depthBuffer, 7, 0);
        }

        public static RenderTexture GetTemporary(int width, int height, int depthBuffer, int format)
        {
            return GetTemporary(width, height, depthBuffer, format, 0);
        }

        // A texture of the pool; give it back with ReleaseTemporary.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern RenderTexture GetTemporary(int width, int height, int depthBuffer, int format, int readWrite);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReleaseTemporary(RenderTexture temp);

        public override int width
        {
            get { return Internal_GetWidth(); }
            set { Internal_SetWidth(value); }
        }

        public override int height
        {
            get { return Internal_GetHeight(); }
            set { Internal_SetHeight(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern int Internal_GetWidth();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetWidth(int width);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern int Internal_GetHeight();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetHeight(int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetSRGBReadWrite(bool sRGB);

        public RenderBufferHandle colorBuffer
        {
            get
            {
                RenderBufferHandle buffer;
                GetColorBuffer(out buffer);
                return buffer;
            }
        }

        public RenderBufferHandle depthBuffer
        {
            get
            {
                RenderBufferHandle buffer;
                GetDepthBuffer(out buffer);
                return buffer;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void GetColorBuffer(out RenderBufferHandle res);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void GetDepthBuffer(out RenderBufferHandle res);

        // Shows this texture in every shader under the property's name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetGlobalShaderProperty(string propertyName);

        // Half a texel on devices that sample at half-pixel offsets, else
        // (0, 0).
        public Vector2 GetTexelOffset()
        {
            Vector2 offset;
            Internal_GetTexelOffset(out offset);
            return offset;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetTexelOffset(out Vector2 output);

        public void SetColorNoOp(Color color)
        {
        }
    }
}
