using System.Runtime.CompilerServices;
using OrrexEngine;

// Physics calls from scripts in loops, as scripts query and drive bodies
// every frame; PhysicsBindingsBench.cpp times them against native loops and
// the empty call.
namespace OrrexBench
{
    public static class PhysicsLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void EmptyVectorCall(ref Vector3 value);

        // The rays of the native loop: one at each of the 10 x 10 boxes.
        public static int Raycasts(int count)
        {
            int hits = 0;
            Vector3 forward = new Vector3(0f, 0f, 1f);
            RaycastHit hit;
            for (int i = 0; i < count; i++)
            {
                int box = i % 100;
                Vector3 origin = new Vector3((box % 10) * 2f, (box / 10) * 2f, -5f);
                if (Physics.Raycast(origin, forward, out hit))
                    hits++;
            }
            return hits;
        }

        public static int RaycastAlls(int count, Vector3 origin)
        {
            int hits = 0;
            Vector3 right = new Vector3(1f, 0f, 0f);
            for (int i = 0; i < count; i++)
                hits += Physics.RaycastAll(origin, right).Length;
            return hits;
        }

        public static void VelocityReadsAndWrites(Rigidbody body, int count)
        {
            for (int i = 0; i < count; i++)
            {
                Vector3 velocity = body.velocity;
                body.velocity = velocity;
            }
        }

        // Two empty calls a turn, as the velocity loop makes two.
        public static void EmptyVectorCalls(int count)
        {
            Vector3 value = new Vector3(1f, 2f, 3f);
            for (int i = 0; i < count; i++)
            {
                EmptyVectorCall(ref value);
                EmptyVectorCall(ref value);
            }
        }
    }

    // The resting boxes' scripts: one takes the Collision, one does not.
    public class StayWithCollision : MonoBehaviour
    {
        public static int calls;

        void OnCollisionStay(Collision collision)
        {
            calls++;
        }
    }

    public class StayWithoutParameter : MonoBehaviour
    {
        public static int calls;

        void OnCollisionStay()
        {
            calls++;
        }
    }
}
