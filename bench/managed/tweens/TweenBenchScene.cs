using OrrexEngine;
using OrrexTweens;

// The scenes of the tween benchmark: N game objects on a grid, moved right
// linearly for longer than any run of the benchmark, either by N tweens or
// by one behaviour that moves them all itself.
namespace OrrexTweenBench
{
    public class TransformMover : MonoBehaviour
    {
        private Transform[] m_Targets;
        private Vector3[] m_From;
        private Vector3 m_Offset;
        private float m_Duration;
        private double m_Elapsed;

        public void Move(Transform[] targets, Vector3 offset, float duration)
        {
            m_Targets = targets;
            m_From = new Vector3[targets.Length];
            for (int i = 0; i < targets.Length; ++i)
                m_From[i] = targets[i].localPosition;
            m_Offset = offset;
            m_Duration = duration;
        }

        // The work of a linear by-mode move, for every target at once.
        void Update()
        {
            m_Elapsed += Time.deltaTime;
            float p = (float)(m_Elapsed / m_Duration);
            if (p > 1f)
                p = 1f;
            Vector3 step = m_Offset * p;
            for (int i = 0; i < m_Targets.Length; ++i)
                m_Targets[i].localPosition = m_From[i] + step;
        }
    }

    public static class TweenBenchScene
    {
        private const float Duration = 100000f;
        private static readonly Vector3 Offset = new Vector3(100f, 0f, 0f);
        private static GameObject[] s_Objects = new GameObject[0];
        private static TweenHandle[] s_Handles = new TweenHandle[0];
        private static GameObject s_Mover;

        // count objects, moved by tweens or by one TransformMover.
        public static void Make(int count, bool tweens)
        {
            Clear();
            s_Objects = new GameObject[count];
            Transform[] transforms = new Transform[count];
            for (int i = 0; i < count; ++i)
            {
                s_Objects[i] = new GameObject("Moved");
                transforms[i] = s_Objects[i].transform;
                transforms[i].localPosition = new Vector3(-150f + 10f * (i % 32), -220f + 14f * (i / 32), 0f);
            }
            if (tweens)
            {
                s_Handles = new TweenHandle[count];
                for (int i = 0; i < count; ++i)
                    s_Handles[i] = Tween.Move(s_Objects[i], TweenMode.By, Offset, Ease.Linear, Duration);
            }
            else
            {
                s_Mover = new GameObject("TransformMover");
                s_Mover.AddComponent<TransformMover>().Move(transforms, Offset, Duration);
            }
        }

        // Whether every tween of the scene still runs.
        public static bool AllRunning()
        {
            foreach (TweenHandle handle in s_Handles)
            {
                if (!handle.running)
                    return false;
            }
            return true;
        }

        public static void Clear()
        {
            foreach (TweenHandle handle in s_Handles)
                handle.Stop();
            foreach (GameObject made in s_Objects)
                Object.DestroyImmediate(made);
            if (s_Mover != null)
                Object.DestroyImmediate(s_Mover);
            s_Handles = new TweenHandle[0];
            s_Objects = new GameObject[0];
            s_Mover = null;
        }
    }
}
