using System.Collections;
using OrrexEngine;

namespace ScriptFixtures
{
    // Every callback of a frame, and a coroutine started from Start.
    public class FrameScript : MonoBehaviour
    {
        private void Add(string what) { Native.Trace(name + "." + what); }

        void Awake() { Add("Awake"); }
        void OnEnable() { Add("OnEnable"); }

        void Start()
        {
            Add("Start");
            Native.StartCoroutine(this, "Routine", null);
        }

        IEnumerator Routine()
        {
            Add("Routine");
            yield return null;
            Add("Routine resumed");
        }

        void FixedUpdate() { Add("FixedUpdate"); }
        void Update() { Add("Update"); }
        void LateUpdate() { Add("LateUpdate"); }
        void OnDisable() { Add("OnDisable"); }
        void OnDestroy() { Add("OnDestroy"); }
    }

    // Made with "new": the engine warns and gives it a native twin.
    public static class ScriptableFactory
    {
        public static ScriptableRecorder MakeWithNew() { return new ScriptableRecorder(); }
    }
}
