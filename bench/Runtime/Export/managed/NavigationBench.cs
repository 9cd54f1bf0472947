using System.Runtime.CompilerServices;
using OrrexEngine;

// Navigation and camera texture calls from scripts in loops;
// NavigationBindingsBench.cpp times them against native loops and the empty
// call.
namespace OrrexBench
{
    public static class NavigationLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void EmptyVectorCall(ref Vector3 value);

        // The native loop's rays: across the floor, every tenth row through the hole.
        public static int Raycasts(int count)
        {
            int blocked = 0;
            NavMeshHit hit;
            for (int i = 0; i < count; i++)
            {
                float z = 0.5f + (i % 10) * 1.1f;
                if (NavMesh.Raycast(new Vector3(1f, 0f, z), new Vector3(11f, 0f, z), out hit, -1))
                    blocked++;
            }
            return blocked;
        }

        public static void VelocityReadsAndWrites(NavMeshAgent[] agents, int count)
        {
            for (int i = 0; i < count; i++)
            {
                NavMeshAgent agent = agents[i % agents.Length];
                Vector3 velocity = agent.velocity;
                agent.velocity = velocity;
            }
        }

        public static void EmptyVectorCalls(int count)
        {
            Vector3 value = new Vector3(1f, 2f, 3f);
            for (int i = 0; i < count; i++)
            {
                EmptyVectorCall(ref value);
                EmptyVectorCall(ref value);
            }
        }

        // A fresh path's corners: planned, then read once.
        public static int Corners(NavMeshPath path, Vector3 start, Vector3 end, int count)
        {
            int corners = 0;
            for (int i = 0; i < count; i++)
            {
                NavMesh.CalculatePath(start, end, -1, path);
                corners += path.corners.Length;
            }
            return corners;
        }

        public static int Pixels(WebCamTexture texture, Color32[] into, int count)
        {
            int red = 0;
            for (int i = 0; i < count; i++)
                red += texture.GetPixels32(into)[i % into.Length].r;
            return red;
        }
    }
}
