using System.Collections;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // What a collision message hands its receiver: the other side's body and
    // collider and the contacts. The engine writes the fields by name.
    [StructLayout(LayoutKind.Sequential)]
    public class Collision : IEnumerable
    {
        internal Vector3 m_RelativeVelocity;
        internal Rigidbody m_Rigidbody;
        internal Collider m_Collider;
        internal ContactPoint[] m_Contacts;
        // Most receivers never read the contacts: when there are at most four,
        // all between m_ThisCollider and m_Collider, the engine leaves their
        // values here instead of an array, and contacts makes the array once.
        internal int m_PendingContactCount;
        internal Collider m_ThisCollider;
        internal PendingContacts m_PendingContacts;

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
            get
            {
                if (m_Contacts == null && m_PendingContactCount > 0)
                    m_Contacts = m_PendingContacts.ToArray(m_PendingContactCount, m_ThisCollider, m_Collider);
                return m_Contacts;
            }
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

    // Up to four contacts' points and normals, as the receiver sees them.
    [StructLayout(LayoutKind.Sequential)]
    internal struct PendingContacts
    {
        internal Vector3 m_Point0;
        internal Vector3 m_Normal0;
        internal Vector3 m_Point1;
        internal Vector3 m_Normal1;
        internal Vector3 m_Point2;
        internal Vector3 m_Normal2;
        internal Vector3 m_Point3;
        internal Vector3 m_Normal3;

        internal ContactPoint[] ToArray(int count, Collider thisCollider, Collider otherCollider)
        {
            ContactPoint[] contacts = new ContactPoint[count];
            for (int i = 0; i < count; i++)
            {
                contacts[i].m_Point = Point(i);
                contacts[i].m_Normal = Normal(i);
                contacts[i].m_ThisCollider = thisCollider;
                contacts[i].m_OtherCollider = otherCollider;
            }
            return contacts;
        }

        Vector3 Point(int i)
        {
            switch (i)
            {
                case 0: return m_Point0;
                case 1: return m_Point1;
                case 2: return m_Point2;
                default: return m_Point3;
            }
        }

        Vector3 Normal(int i)
        {
            switch (i)
            {
                case 0: return m_Normal0;
                case 1: return m_Normal1;
                case 2: return m_Normal2;
                default: return m_Normal3;
            }
        }
    }
}
