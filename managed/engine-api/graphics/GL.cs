using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Immediate-mode drawing on the graphics device: matrices, clears and
    // primitives vertex by vertex. Belongs in rendering callbacks.
    public sealed partial class GL
    {
        public const int TRIANGLES = 4;
        public const int TRIANGLE_STRIP = 5;
        public const int QUADS = 7;
        public const int LINES = 1;

        public GL()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vertex3(float x, float y, float z);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TexCoord2(float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TexCoord3(float x, float y, float z);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void MultiTexCoord2(int unit, float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void MultiTexCoord3(int unit, float x, float y, float z);

        // TRIANGLES, TRIANGLE_STRIP, QUADS or LINES; anything else raises.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Begin(int mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void End();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LoadOrtho();

        // The current camera's pixel rectangle; nothing outside a camera.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LoadPixelMatrix();

        public static void LoadPixelMatrix(float left, float right, float bottom, float top)
        {
            LoadPixelMatrixArgs(left, right, bottom, top);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void LoadPixelMatrixArgs(float left, float right, float bottom, float top);

        // Loads the identity as the view matrix.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LoadIdentity();

        // The world and view matrices combined; setting it sets the view.
        public static Matrix4x4 modelview
        {
            get
            {
                Matrix4x4 value;
                INTERNAL_get_modelview(out value);
                return value;
            }
            set { INTERNAL_set_modelview(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_modelview(out Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_modelview(ref Matrix4x4 value);

        // Saves the view, world and projection matrices; 15 saves fit.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PushMatrix();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PopMatrix();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetRevertBackfacing(bool revertBackFaces);

        // Nothing for a null camera or one without a skybox.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearWithSkybox(bool clearDepth, Camera camera);

        // Forgets the device's cached state; the matrices are kept.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InvalidateState();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IssuePluginEvent(int eventID);
    }
}
