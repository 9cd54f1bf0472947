using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineSceneTests
{
    // Script log entries as the engine log receives them.
    public class DebugTests
    {
        [Test]
        public static void LevelsBecomeLogWarningAndErrorWithTheContextsID()
        {
            GameObject context = new GameObject("Context");
            int id = context.GetInstanceID();
            string[] entries = NativeFixtures.CaptureLog(() =>
            {
                Debug.Log("walking");
                Debug.LogWarning("slow", context);
                Debug.LogError(42);
                MonoBehaviour.print(1.5f);
                Object.DestroyImmediate(context);
                Debug.Log("after", context);
            });
            Assert.AreEqual(String.Join("\n", new string[] {
                "4400|0|walking", "4200|" + id + "|slow", "4100|0|42", "4400|0|1.5", "4400|" + id + "|after" }),
                String.Join("\n", entries));
        }

        [Test]
        public static void NullLogsThePlaceholderButErrorsAndWarningsOfNullRaise()
        {
            Assert.AreEqual("4400|0|Null", String.Join("\n", NativeFixtures.CaptureLog(() => Debug.Log(null))));
            string[] nothing = NativeFixtures.CaptureLog(() =>
            {
                Assert.Throws<NullReferenceException>(() => Debug.LogError(null));
                Assert.Throws<NullReferenceException>(() => Debug.LogWarning(null, null));
            });
            Assert.AreEqual(0, nothing.Length);
            Debug.DrawRay(Vector3.zero, Vector3.up);
            Debug.DrawLine(Vector3.zero, Vector3.one, Color.red, 2f, false);
            Debug.Break();
        }
    }
}
