using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // One hit of a ray, a sweep or a collider's own ray, written by the
    // engine in this field order (48 bytes: the collider reference sits on an
    // 8-byte boundary).
    [StructLayout(LayoutKind.Sequential)]
    public partial struct RaycastHit
    {
        private Vector3 m_Point;
        private Vector3 m_Normal;
        private int m_FaceID;
        private float m_Distance;
        private Vector2 m_UV;
        private Collider m_Collider;

        public Vector3 point
        {
            get { return m_Point; }
            set { m_Point = value; }
        }

        public Vector3 normal
        {
            get { return m_Normal; }
            set { m_Normal = value; }
        }

        // (1 - u - v, u, v); a write keeps its second and third components.
        public Vector3 barycentricCoordinate
        {
            get { return new Vector3(1.0f - (m_UV.y + m_UV.x), m_UV.x, m_UV.y); }
            set { m_UV = new Vector2(value.y, value.z); }
        }

        public float distance
        {
            get { return m_Distance; }
            set { m_Distance = value; }
        }

        // Meaningful for mesh colliders.
        public int triangleIndex
        {
            get { return m_FaceID; }
        }

        // (0, 0) unless the collider is a mesh collider with texture
        // coordinates or a terrain collider.
        public Vector2 textureCoord
        {
            get { return CalculateRaycastTexCoord(m_Collider, m_UV, m_Point, m_FaceID, 0); }
        }

        // The second set, or the first when the mesh has none.
        public Vector2 textureCoord2
        {
            get { return CalculateRaycastTexCoord(m_Collider, m_UV, m_Point, m_FaceID, 1); }
        }

        public Vector2 textureCoord1
        {
            get { return CalculateRaycastTexCoord(m_Collider, m_UV, m_Point, m_FaceID, 1); }
        }

        // The second set under the renderer's lightmap scale and offset.
        public Vector2 lightmapCoord
        {
            get
            {
                Vector2 coord = CalculateRaycastTexCoord(m_Collider, m_UV, m_Point, m_FaceID, 1);
                if (m_Collider != null)
                {
                    Renderer renderer = m_Collider.renderer;
                    if (renderer != null)
                    {
                        Vector4 tiling = renderer.lightmapTilingOffset;
                        coord.x = coord.x * tiling.x + tiling.z;
                        coord.y = coord.y * tiling.y + tiling.w;
                    }
                }
                return coord;
            }
        }

        // Null on a miss.
        public Collider collider
        {
            get { return m_Collider; }
        }

        public Rigidbody rigidbody
        {
            get { return m_Collider != null ? m_Collider.attachedRigidbody : null; }
        }

        // The body's transform when the collider has one, else the collider's.
        public Transform transform
        {
            get
            {
                Rigidbody body = rigidbody;
                if (body != null)
                    return body.transform;
                if (m_Collider != null)
                    return m_Collider.transform;
                return null;
            }
        }
    }
}
