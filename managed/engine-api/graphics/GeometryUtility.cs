namespace OrrexEngine
{
    // Frustum planes and box-against-planes tests.
    public sealed partial class GeometryUtility
    {
        public GeometryUtility()
        {
        }

        // The camera's planes: its projection times its world-to-camera matrix.
        public static Plane[] CalculateFrustumPlanes(Camera camera)
        {
            return CalculateFrustumPlanes(camera.projectionMatrix * camera.worldToCameraMatrix);
        }

        // Six inward planes: left, right, bottom, top, near, far.
        public static Plane[] CalculateFrustumPlanes(Matrix4x4 worldToProjectionMatrix)
        {
            Plane[] planes = new Plane[6];
            Internal_ExtractPlanes(planes, worldToProjectionMatrix);
            return planes;
        }
    }
}
