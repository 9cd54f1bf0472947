using System.Collections;
using OrrexEngine;

// The scripts of the script-update benchmark and the managed loops it
// measures the engine's passes against.
namespace OrrexScriptBench
{
    public class BenchScript : MonoBehaviour
    {
        public int updates;

        public void Update()
        {
            ++updates;
        }
    }

    public class CoroutineScript : MonoBehaviour
    {
        public IEnumerator Loop()
        {
            while (true)
                yield return null;
        }
    }

    public static class Loops
    {
        // The same Update on the same objects, called from managed code.
        public static void UpdateAll(BenchScript[] scripts)
        {
            for (int i = 0; i < scripts.Length; ++i)
                scripts[i].Update();
        }

        // One step of every enumerator, as a coroutine step does it.
        public static void StepAll(IEnumerator[] routines)
        {
            for (int i = 0; i < routines.Length; ++i)
            {
                routines[i].MoveNext();
                object yielded = routines[i].Current;
                if (yielded != null)
                    return;
            }
        }
    }
}
