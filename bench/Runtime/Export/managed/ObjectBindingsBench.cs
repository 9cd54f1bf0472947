using OrrexEngine;

// The two calls scripts make most on engine objects, in loops long enough to
// spread the cost of entering managed code: a transform's position read and
// written back, and the engine-object null test.
namespace OrrexBench
{
    public static class ObjectBindingLoops
    {
        // One read and one write of the world position per step.
        public static void PositionReadWrites(Transform transform, int count)
        {
            for (int i = 0; i < count; i++)
            {
                Vector3 position = transform.position;
                position.x += 1f;
                transform.position = position;
            }
        }

        public static void Inequalities(Object target, int count)
        {
            int live = 0;
            for (int i = 0; i < count; i++)
            {
                if (target != null)
                    live++;
            }
            if (live != count)
                throw new System.InvalidOperationException("the object went away");
        }
    }
}
