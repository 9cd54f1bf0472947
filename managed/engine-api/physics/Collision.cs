using System.Collections;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // What a collision message hands its receiver: the other side's body and
    // collider and the contacts. The engine writes the four fields in this
    // order.
    [StructLayout(LayoutKind.Sequential)]
    public class Collision : IEnumerable
    {
        internal Vector3 m_RelativeVelocity;
        internal Rigidbody m_Rigidbody;
        internal Collider m_Collider;
        internal ContactPoint[] m_Contacts;

        public Collision()
        {
        }

        public Vector3 relativeVelocity
        {
            get { return m_RelativeVelocity; }
        }

        // Null when the other side has no body.
        public Rigidbody rigidbody
        {
            get { return m_Rigidbody; }
        }

        public Collider collider
        {
            get { return m_Collider; }
        }

        public Transform transform
        {
            get { return rigidbody != null ? rigidbody.transform : collider.transform; }
        }

        public GameObject gameObject
        {
            get { return m_Rigidbody != null ? m_Rigidbody.gameObject : m_Collider.gameObject; }
        }

        // The array itself, not a copy.
        public ContactPoint[] contacts
        {
            get { return m_Contacts; }
        }

        public virtual IEnumerator GetEnumerator()
        {
            return contacts.GetEnumerator();
        }

        public Vector3 impactSum
        {
            get { return relativeVelocity; }
        }

        public Vector3 frictionSum
        {
            get { return Vector3.zero; }
        }

        // The body, or the collider when there is no body.
        public Component other
        {
            get { return m_Rigidbody != null ? (Component)m_Rigidbody : m_Collider; }
        }
    }
}
