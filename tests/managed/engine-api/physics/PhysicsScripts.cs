using System;
using System.Collections.Generic;
using OrrexEngine;

namespace OrrexEnginePhysicsTests
{
    // Script components the message tests add; each keeps what reached it.
    public class CollisionRecorder : MonoBehaviour
    {
        public List<Collision> entered = new List<Collision>();
        public List<Collider> triggered = new List<Collider>();

        void OnCollisionEnter(Collision collision)
        {
            entered.Add(collision);
        }

        void OnTriggerEnter(Collider other)
        {
            triggered.Add(other);
        }
    }

    // Keeps every OnCollisionStay argument without looking into it.
    public class StayRecorder : MonoBehaviour
    {
        public List<Collision> stayed = new List<Collision>();

        void OnCollisionStay(Collision collision)
        {
            stayed.Add(collision);
        }
    }

    public class ParameterlessRecorder : MonoBehaviour
    {
        public int collisions;
        public int triggers;

        void OnCollisionEnter()
        {
            collisions++;
        }

        void OnTriggerEnter()
        {
            triggers++;
        }
    }

    public class StringCollisionHandler : MonoBehaviour
    {
        public int calls;

        void OnCollisionEnter(string text)
        {
            calls++;
        }
    }

    public class JointBreakRecorder : MonoBehaviour
    {
        public List<float> forces = new List<float>();

        void OnJointBreak(float force)
        {
            forces.Add(force);
        }
    }

    // Keeps the hits of its controller's moves; react, when set, runs inside
    // the message.
    public class ControllerHitRecorder : MonoBehaviour
    {
        public List<ControllerColliderHit> hits = new List<ControllerColliderHit>();
        public Action<ControllerColliderHit> react;

        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            hits.Add(hit);
            if (react != null)
                react(hit);
        }
    }
}
