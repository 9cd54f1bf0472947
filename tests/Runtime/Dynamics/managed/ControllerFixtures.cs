using System.Globalization;
using OrrexEngine;

namespace ScriptFixtures
{
    // Stands in for the managed ControllerColliderHit, which the engine API
    // does not have yet: the same fields in the same order.
    public class ControllerHitStandIn
    {
        public Object controller;
        public Object collider;
        public Vector3 point;
        public Vector3 normal;
        public Vector3 moveDirection;
        public float moveLength;
        public int push;
    }

    // Traces each controller hit it hears of, then runs the test's hook.
    public class ControllerHitListener : MonoBehaviour
    {
        static string F(float value)
        {
            return value.ToString("0.###", CultureInfo.InvariantCulture);
        }

        static string V(Vector3 v)
        {
            return "(" + F(v.x) + " " + F(v.y) + " " + F(v.z) + ")";
        }

        static string Id(Object o)
        {
            return o == null ? "null" : o.GetInstanceID().ToString(CultureInfo.InvariantCulture);
        }

        void OnControllerColliderHit(ControllerHitStandIn hit)
        {
            Native.Trace(name + " hit " + Id(hit.controller) + " " + Id(hit.collider) + " " + V(hit.point) + " " +
                V(hit.normal) + " " + V(hit.moveDirection) + " " + F(hit.moveLength) + " " + hit.push);
            Native.Hook(this);
        }
    }
}
