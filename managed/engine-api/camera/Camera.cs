using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A camera component: what it sees of the scene and where on the screen
    // it draws it. Value types cross the internal calls by reference.
    public partial class Camera : Behaviour
    {
        public Camera()
        {
        }

        public float fov { get { return fieldOfView; } set { fieldOfView = value; } }
        public float near { get { return nearClipPlane; } set { nearClipPlane = value; } }
        public float far { get { return farClipPlane; } set { farClipPlane = value; } }
        public bool isOrthographic { get { return orthographic; } set { orthographic = value; } }

        public static Camera mainCamera { get { return main; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetScreenWidth();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetScreenHeight();

        // Clears as the camera's clear flags say, now.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DoClear();

        // Draws the camera now and puts the device back afterwards.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Render();

        // Draws the camera now and leaves its set-up in place.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RenderDontRestore();

        // Makes the camera the current one and sets up its rendering; null
        // leaves no current camera and draws to the screen.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetupCurrent(Camera cur);

        // Pose, layer and every setting of the other camera.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CopyFrom(Camera other);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsFiltered(GameObject go);

        // Draws the camera now with the shader in place of each object's:
        // with a tag, only objects whose shader has the tag, through the
        // replacement's subshader with the same value.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RenderWithShader(Shader shader, string replacementTag);

        // Every later render of the camera draws with the shader, as
        // RenderWithShader does; ResetReplacementShader stops it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetReplacementShader(Shader shader, string replacementTag);

        public bool RenderToCubemap(Cubemap cubemap)
        {
            return RenderToCubemap(cubemap, 63);
        }

        // The faces of faceMask (bit i face i: +X, -X, +Y, -Y, +Z, -Z) seen
        // from the camera's position; false, logged, when it cannot.
        public bool RenderToCubemap(Cubemap cubemap, int faceMask)
        {
            return Internal_RenderToCubemapTexture(cubemap, faceMask);
        }

        public bool RenderToCubemap(RenderTexture cubemap)
        {
            return RenderToCubemap(cubemap, 63);
        }

        // Into a cube render texture (isCubemap set).
        public bool RenderToCubemap(RenderTexture cubemap, int faceMask)
        {
            return Internal_RenderToCubemapRT(cubemap, faceMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool Internal_RenderToCubemapTexture(Cubemap cubemap, int faceMask);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool Internal_RenderToCubemapRT(RenderTexture cubemap, int faceMask);
    }
}
