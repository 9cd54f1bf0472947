using System.Runtime.CompilerServices;
using OrrexEngine;

// Character controllers and cloth driven from scripts in loops, as a game
// moves its characters and reads its cloth every frame;
// ControllerClothBindingsBench.cpp times them against native loops.
namespace OrrexBench
{
    public static class ControllerClothLoops
    {
        // The cloth's simulated positions copied natively into the array.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void CopyVertices(Vector3[] vertices);

        // Each frame every controller steps along x and back on alternate
        // frames, pressed onto the ground, as the native loop does.
        public static void ControllerMoves(CharacterController[] controllers, int frames)
        {
            Vector3 forth = new Vector3(0.02f, -0.01f, 0f);
            Vector3 back = new Vector3(-0.02f, -0.01f, 0f);
            for (int frame = 0; frame < frames; frame++)
            {
                Vector3 motion = (frame & 1) == 0 ? forth : back;
                for (int i = 0; i < controllers.Length; i++)
                    controllers[i].Move(motion);
            }
        }

        public static int VertexReads(Cloth cloth, int count)
        {
            int total = 0;
            for (int i = 0; i < count; i++)
                total += cloth.vertices.Length;
            return total;
        }

        // What the runtime alone takes to make arrays of that size.
        public static int ArrayAllocations(int length, int count)
        {
            int total = 0;
            for (int i = 0; i < count; i++)
                total += new Vector3[length].Length;
            return total;
        }

        // The floor of a read that returns a new array: the array, then a
        // native copy into it.
        public static int FloorVertexReads(int length, int count)
        {
            int total = 0;
            for (int i = 0; i < count; i++)
            {
                Vector3[] vertices = new Vector3[length];
                CopyVertices(vertices);
                total += vertices.Length;
            }
            return total;
        }
    }
}
