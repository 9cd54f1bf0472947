namespace OrrexEngine
{
    // A box of size around center in the game object's space; negative sizes
    // collide as their absolute values.
    public partial class BoxCollider : Collider
    {
        public BoxCollider()
        {
        }

        // Half the size.
        public Vector3 extent
        {
            get { return size * 0.5f; }
            set { size = value * 2.0f; }
        }
    }

    // A sphere of radius around center; the largest scale axis scales it.
    public partial class SphereCollider : Collider
    {
        public SphereCollider()
        {
        }
    }

    // A capsule of radius and full height around center, along local X
    // (direction 0), Z (2) or Y (any other value).
    public partial class CapsuleCollider : Collider
    {
        public CapsuleCollider()
        {
        }
    }

    // A mesh's triangles, or their convex hull, as the shape.
    public partial class MeshCollider : Collider
    {
        public MeshCollider()
        {
        }

        // A second name of sharedMesh.
        public Mesh mesh
        {
            get { return sharedMesh; }
            set { sharedMesh = value; }
        }
    }

    // A ray of length from center down the local -Y axis.
    public partial class RaycastCollider : Collider
    {
        public RaycastCollider()
        {
        }
    }
}
