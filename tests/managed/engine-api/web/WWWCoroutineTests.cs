using System.Collections;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineWebTests
{
    // Waits for a download in a coroutine and notes what it saw on resuming.
    public class DownloadWaiter : MonoBehaviour
    {
        public int resumedInFrame = -1;
        public bool sawDone;
        public string sawText;
        public bool ended;

        public IEnumerator Wait(WWW www)
        {
            yield return www;
            resumedInFrame = Time.frameCount;
            sawDone = www.isDone;
            sawText = www.error == null ? www.text : www.error;
            ended = true;
        }
    }

    public static class WWWCoroutineTests
    {
        [Test]
        public static void ACoroutineWaitsForItsDownloadAndResumesTheFrameAfterTheAnswer()
        {
            using (LocalWebServer server = new LocalWebServer())
            using (WWW www = new WWW(server.Url("/held")))
            {
                DownloadWaiter waiter = new GameObject("Waiter", typeof(DownloadWaiter)).GetComponent<DownloadWaiter>();
                waiter.StartCoroutine(waiter.Wait(www));
                NativeFixtures.PlayFrames(20);
                Assert.AreEqual(-1, waiter.resumedInFrame);
                server.Release();
                while (!www.isDone)
                {
                    Assert.AreEqual(-1, waiter.resumedInFrame);
                    NativeFixtures.PlayFrames(1);
                }
                int doneBy = Time.frameCount;
                NativeFixtures.PlayFrames(2);
                Assert.IsTrue(waiter.resumedInFrame > 0 && waiter.resumedInFrame <= doneBy + 1,
                              "resumed by the frame after the answer: " + waiter.resumedInFrame + ", done by " + doneBy);
                Assert.IsTrue(waiter.sawDone, "done when resumed");
                Assert.AreEqual("held answer", waiter.sawText);
                Object.DestroyImmediate(waiter.gameObject);
            }
        }

        [Test]
        public static void ADisposedDownloadEndsTheCoroutine()
        {
            using (LocalWebServer server = new LocalWebServer())
            {
                DownloadWaiter waiter = new GameObject("Disposed", typeof(DownloadWaiter)).GetComponent<DownloadWaiter>();
                WWW gone = new WWW(server.Url("/hello"));
                gone.Dispose();
                waiter.StartCoroutine(waiter.Wait(gone));
                NativeFixtures.PlayFrames(5);
                Assert.IsFalse(waiter.ended, "never resumed");

                Object.DestroyImmediate(waiter.gameObject);
            }
        }
    }
}
