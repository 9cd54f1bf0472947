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

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void ResetWorldToCameraMatrix() { INTERNAL_CALL_ResetWorldToCameraMatrix(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_ResetWorldToCameraMatrix(Camera self);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void ResetProjectionMatrix() { INTERNAL_CALL_ResetProjectionMatrix(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_ResetProjectionMatrix(Camera self);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void ResetAspect() { INTERNAL_CALL_ResetAspect(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_ResetAspect(Camera self);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void ResetReplacementShader() { INTERNAL_CALL_ResetReplacementShader(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_ResetReplacementShader(Camera self);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Vector3 WorldToScreenPoint(Vector3 position) { return INTERNAL_CALL_WorldToScreenPoint(this, ref position); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_WorldToScreenPoint(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Vector3 WorldToViewportPoint(Vector3 position) { return INTERNAL_CALL_WorldToViewportPoint(this, ref position); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_WorldToViewportPoint(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Vector3 ViewportToWorldPoint(Vector3 position) { return INTERNAL_CALL_ViewportToWorldPoint(this, ref position); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_ViewportToWorldPoint(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Vector3 ScreenToWorldPoint(Vector3 position) { return INTERNAL_CALL_ScreenToWorldPoint(this, ref position); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_ScreenToWorldPoint(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Vector3 ScreenToViewportPoint(Vector3 position) { return INTERNAL_CALL_ScreenToViewportPoint(this, ref position); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_ScreenToViewportPoint(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Vector3 ViewportToScreenPoint(Vector3 position) { return INTERNAL_CALL_ViewportToScreenPoint(this, ref position); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_ViewportToScreenPoint(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Ray ViewportPointToRay(Vector3 position) { return INTERNAL_CALL_ViewportPointToRay(this, ref position); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Ray INTERNAL_CALL_ViewportPointToRay(Camera self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Ray ScreenPointToRay(Vector3 position) { return INTERNAL_CALL_ScreenPointToRay(this, ref position); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Ray INTERNAL_CALL_ScreenPointToRay(Camera self, ref Vector3 position);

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
