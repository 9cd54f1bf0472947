using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A simulated body: motion state, mass properties, switches, forces,
    // sleeping, kinematic moves and sweeps. The properties are generated from
    // the physics manifest; vectors and rotations cross by reference.
    public partial class Rigidbody : Component
    {
        public Rigidbody()
        {
        }

        // The kit recomputes mass and inertia from the shapes.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void SetDensity(float density)
        {
            INTERNAL_CALL_SetDensity(this, density);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetDensity(Rigidbody self, float density);

        // Nothing for a kinematic body; otherwise the body wakes.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void AddForce(Vector3 force, ForceApplyMode mode)
        {
            INTERNAL_CALL_AddForce(this, ref force, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddForce(Rigidbody self, ref Vector3 force, ForceApplyMode mode);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void AddForce(Vector3 force)
        {
            INTERNAL_CALL_AddForce(this, ref force, ForceApplyMode.Force);
        }

        public void AddForce(float x, float y, float z)
        {
            AddForce(x, y, z, ForceApplyMode.Force);
        }

        public void AddForce(float x, float y, float z, ForceApplyMode mode)
        {
            AddForce(new Vector3(x, y, z), mode);
        }

        // The force in the body's local space.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void AddRelativeForce(Vector3 force, ForceApplyMode mode)
        {
            INTERNAL_CALL_AddRelativeForce(this, ref force, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddRelativeForce(Rigidbody self, ref Vector3 force, ForceApplyMode mode);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void AddRelativeForce(Vector3 force)
        {
            INTERNAL_CALL_AddRelativeForce(this, ref force, ForceApplyMode.Force);
        }

        public void AddRelativeForce(float x, float y, float z)
        {
            AddRelativeForce(x, y, z, ForceApplyMode.Force);
        }

        public void AddRelativeForce(float x, float y, float z, ForceApplyMode mode)
        {
            AddRelativeForce(new Vector3(x, y, z), mode);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void AddTorque(Vector3 torque, ForceApplyMode mode)
        {
            INTERNAL_CALL_AddTorque(this, ref torque, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddTorque(Rigidbody self, ref Vector3 torque, ForceApplyMode mode);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void AddTorque(Vector3 torque)
        {
            INTERNAL_CALL_AddTorque(this, ref torque, ForceApplyMode.Force);
        }

        public void AddTorque(float x, float y, float z)
        {
            AddTorque(x, y, z, ForceApplyMode.Force);
        }

        public void AddTorque(float x, float y, float z, ForceApplyMode mode)
        {
            AddTorque(new Vector3(x, y, z), mode);
        }

        // The torque in the body's local space.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void AddRelativeTorque(Vector3 torque, ForceApplyMode mode)
        {
            INTERNAL_CALL_AddRelativeTorque(this, ref torque, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddRelativeTorque(Rigidbody self, ref Vector3 torque, ForceApplyMode mode);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void AddRelativeTorque(Vector3 torque)
        {
            INTERNAL_CALL_AddRelativeTorque(this, ref torque, ForceApplyMode.Force);
        }

        public void AddRelativeTorque(float x, float y, float z)
        {
            AddRelativeTorque(x, y, z, ForceApplyMode.Force);
        }

        public void AddRelativeTorque(float x, float y, float z, ForceApplyMode mode)
        {
            AddRelativeTorque(new Vector3(x, y, z), mode);
        }

        // The force at a world position, which also turns the body.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void AddForceAtPosition(Vector3 force, Vector3 position, ForceApplyMode mode)
        {
            INTERNAL_CALL_AddForceAtPosition(this, ref force, ref position, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddForceAtPosition(Rigidbody self, ref Vector3 force, ref Vector3 position, ForceApplyMode mode);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void AddForceAtPosition(Vector3 force, Vector3 position)
        {
            INTERNAL_CALL_AddForceAtPosition(this, ref force, ref position, ForceApplyMode.Force);
        }

        // The force falls off linearly to 0 at the radius, measured to the
        // body's bounds; it acts at the bounds' point nearest to the position
        // lowered by upwardsModifier, pointing away from it. A radius of
        // 0.00001 or less gives the full force.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius, float upwardsModifier, ForceApplyMode mode)
        {
            INTERNAL_CALL_AddExplosionForce(this, explosionForce, ref explosionPosition, explosionRadius, upwardsModifier, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddExplosionForce(Rigidbody self, float explosionForce, ref Vector3 explosionPosition, float explosionRadius, float upwardsModifier, ForceApplyMode mode);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius, float upwardsModifier)
        {
            INTERNAL_CALL_AddExplosionForce(this, explosionForce, ref explosionPosition, explosionRadius, upwardsModifier, ForceApplyMode.Force);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius)
        {
            INTERNAL_CALL_AddExplosionForce(this, explosionForce, ref explosionPosition, explosionRadius, 0.0f, ForceApplyMode.Force);
        }

        // The point of the shapes' world bounds nearest to the position.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Vector3 ClosestPointOnBounds(Vector3 position)
        {
            return INTERNAL_CALL_ClosestPointOnBounds(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_ClosestPointOnBounds(Rigidbody self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Vector3 GetRelativePointVelocity(Vector3 relativePoint)
        {
            return INTERNAL_CALL_GetRelativePointVelocity(this, ref relativePoint);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_GetRelativePointVelocity(Rigidbody self, ref Vector3 relativePoint);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Vector3 GetPointVelocity(Vector3 worldPoint)
        {
            return INTERNAL_CALL_GetPointVelocity(this, ref worldPoint);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_GetPointVelocity(Rigidbody self, ref Vector3 worldPoint);

        // A kinematic body is moved during the next step, pushing others; a
        // dynamic one is placed there.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void MovePosition(Vector3 position)
        {
            INTERNAL_CALL_MovePosition(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_MovePosition(Rigidbody self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void MoveRotation(Quaternion rot)
        {
            INTERNAL_CALL_MoveRotation(this, ref rot);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_MoveRotation(Rigidbody self, ref Quaternion rot);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void Sleep()
        {
            INTERNAL_CALL_Sleep(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Sleep(Rigidbody self);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public bool IsSleeping()
        {
            return INTERNAL_CALL_IsSleeping(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_IsSleeping(Rigidbody self);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void WakeUp()
        {
            INTERNAL_CALL_WakeUp(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_WakeUp(Rigidbody self);

        // The body's shapes swept along the direction against the scene; the
        // closest hit. A direction of length 0.00001 or less answers false.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public bool SweepTest(Vector3 direction, out RaycastHit hitInfo, float distance)
        {
            return INTERNAL_CALL_SweepTest(this, ref direction, out hitInfo, distance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_SweepTest(Rigidbody self, ref Vector3 direction, out RaycastHit hitInfo, float distance);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public bool SweepTest(Vector3 direction, out RaycastHit hitInfo)
        {
            return INTERNAL_CALL_SweepTest(this, ref direction, out hitInfo, float.PositiveInfinity);
        }

        // Every hit, at most 128.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public RaycastHit[] SweepTestAll(Vector3 direction, float distance)
        {
            return INTERNAL_CALL_SweepTestAll(this, ref direction, distance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern RaycastHit[] INTERNAL_CALL_SweepTestAll(Rigidbody self, ref Vector3 direction, float distance);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public RaycastHit[] SweepTestAll(Vector3 direction)
        {
            return INTERNAL_CALL_SweepTestAll(this, ref direction, float.PositiveInfinity);
        }

        public void SetMaxAngularVelocity(float a)
        {
            maxAngularVelocity = a;
        }
    }
}
