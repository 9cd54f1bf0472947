using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // What the interactive and the skinned cloth share: the simulation's
    // settings, the accelerations and the simulated vertices. The properties
    // are generated; out-of-range settings are logged and clamped.
    public partial class Cloth : Component
    {
        public Cloth()
        {
        }
    }

    // A free cloth made from a mesh, pushed by colliders and forces, held by
    // attachments, able to tear.
    public partial class InteractiveCloth : Cloth
    {
        public InteractiveCloth()
        {
        }

        // Nothing for a null or destroyed collider, or one that has no shape;
        // the attachment lasts as long as the simulated cloth.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AttachToCollider(Collider collider, bool tearable, bool twoWayInteraction);

        public void AttachToCollider(Collider collider, bool tearable)
        {
            AttachToCollider(collider, tearable, false);
        }

        public void AttachToCollider(Collider collider)
        {
            AttachToCollider(collider, false, false);
        }

        // Nothing for a null or destroyed collider or one on an inactive game object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DetachFromCollider(Collider collider);
    }

    // Cloth on a skinned mesh: each vertex may leave its skinned place by its
    // coefficient's max distance.
    public partial class SkinnedCloth : Cloth
    {
        public SkinnedCloth()
        {
        }

        // Fades the simulation in, or out and then disables the component,
        // over the time in seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetEnabledFading(bool enabled, float interpolationTime);

        public void SetEnabledFading(bool enabled)
        {
            SetEnabledFading(enabled, 0.5f);
        }
    }
}
