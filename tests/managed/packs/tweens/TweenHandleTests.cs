using System;
using OrrexEngine;
using OrrexTesting;
using OrrexTweens;
using Object = OrrexEngine.Object;

namespace TweenTests
{
    // Stopping, the end of a run and its pooling, as the handles see them.
    public class TweenHandleTests
    {
        [Test]
        public static void StopTakesEffectAtOnceFromACoroutineOrAnotherTweensCallback()
        {
            using (Stage stage = new Stage())
            {
                GameObject fromCoroutine = stage.Make("FromCoroutine");
                GameObject fromCallback = stage.Make("FromCallback");
                Calls calls = new Calls();
                TweenHandle byCoroutine = Tween.Move(fromCoroutine, TweenMode.To, new Vector3(1f, 0f, 0f),
                                                     Ease.Linear, 1f, 0f, null, calls.OnEnd);
                CoroutineStopper stopper = stage.Make("Stopper").AddComponent<CoroutineStopper>();
                stopper.StartCoroutine(stopper.StopAfter(byCoroutine, 10));

                // The stopping tween was started first, so the pass reaches
                // it before the one it stops.
                TweenHandle byCallback = null;
                float atStop = -1f;
                Tween.Move(stage.Make("Stopping"), TweenMode.By, Vector3.one, Ease.Linear, 0.2f, 0f, null,
                           delegate {
                               atStop = fromCallback.transform.localPosition.x;
                               byCallback.Stop();
                           });
                byCallback = Tween.Move(fromCallback, TweenMode.To, new Vector3(1f, 0f, 0f), Ease.Linear, 1f, 0f,
                                        null, calls.OnEnd);
                Stage.Play(0.25f);
                Assert.IsFalse(byCallback.running, "stopped by the callback");
                Assert.IsTrue(atStop > 0f, "it had moved before the stop");
                Assert.AreEqual(atStop, fromCallback.transform.localPosition.x, "not stepped later in the same pass");
                NativeFixtures.PlayFrames(10);
                Assert.IsTrue(stopper.stopFrame > 0, "the coroutine stopped its handle");
                Assert.IsFalse(byCoroutine.running, "stopped by the coroutine");
                float stoppedAt = fromCoroutine.transform.localPosition.x;
                Stage.Play(1.5f);
                Assert.AreEqual(stoppedAt, fromCoroutine.transform.localPosition.x, "no step after the coroutine's stop");
                Assert.AreEqual(atStop, fromCallback.transform.localPosition.x, "no step after the callback's stop");
                Assert.AreEqual(0, calls.ends, "no end callback after a stop");
                byCoroutine.Stop();
                byCallback.Stop();
            }
        }

        [Test]
        public static void StopDuringTheDelayOrTwiceOrAfterTheEndDoesNothingMore()
        {
            using (Stage stage = new Stage())
            {
                GameObject waiting = stage.Make("Waiting");
                GameObject kept = stage.Make("Kept");
                Calls calls = new Calls();
                TweenHandle delayed = Tween.Move(waiting, TweenMode.By, Vector3.one, Ease.Linear, 0.2f, 0.2f,
                                                 calls.OnStart, calls.OnEnd);
                TweenHandle keeping = Tween.Scale(kept, TweenMode.To, new Vector3(2f, 2f, 2f), Ease.QuadOut, 0.1f);
                keeping.releaseOnEnd = false;
                NativeFixtures.PlayFrames(2);
                string[] logged = NativeFixtures.CaptureLog(delegate {
                    delayed.Stop();
                    delayed.Stop();
                    Stage.Play(0.5f);
                    Assert.IsFalse(keeping.running, "a kept run that ended is not running");
                    keeping.Stop();
                    keeping.Stop();
                    Stage.Play(0.1f);
                });
                Assert.AreEqual(0, Stage.Errors(logged), "no error: " + String.Join("\n", logged));
                Assert.AreEqual(Vector3.zero, waiting.transform.localPosition, "stopped in its delay: never moved");
                Assert.AreEqual(0, calls.starts + calls.ends, "no callback of a run stopped in its delay");
                Assert.AreEqual(new Vector3(2f, 2f, 2f), kept.transform.localScale, "the kept run had ended on its value");
            }
        }

        [Test]
        public static void AHandleKeptPastItsEndNeverStopsALaterTweenOnItsPooledRun()
        {
            using (Stage stage = new Stage())
            {
                GameObject first = stage.Make("First");
                GameObject kept = stage.Make("Kept");
                TweenHandle ended = Tween.Move(first, TweenMode.By, Vector3.one, Ease.Linear, 0.1f);
                TweenHandle keeping = Tween.Move(kept, TweenMode.By, Vector3.one, Ease.Linear, 0.1f);
                keeping.releaseOnEnd = false;
                Stage.Play(0.2f);
                Assert.IsFalse(ended.running || keeping.running, "both ended");
                // New tweens now take the released runs from the pool.
                GameObject[] later = new GameObject[3];
                TweenHandle[] laterHandles = new TweenHandle[later.Length];
                Calls calls = new Calls();
                for (int i = 0; i < later.Length; ++i)
                {
                    later[i] = stage.Make("Later" + i);
                    laterHandles[i] = Tween.Move(later[i], TweenMode.To, new Vector3(1f, 0f, 0f), Ease.Linear, 0.5f,
                                                 0f, null, calls.OnEnd);
                }
                NativeFixtures.PlayFrames(1);
                ended.Stop();
                keeping.Stop();
                ended.Stop();
                for (int i = 0; i < later.Length; ++i)
                    Assert.IsTrue(laterHandles[i].running, "later tween " + i + " runs on");
                Stage.Play(0.6f);
                for (int i = 0; i < later.Length; ++i)
                    Assert.AreEqual(1f, later[i].transform.localPosition.x, "later tween " + i + " reached its end");
                Assert.AreEqual(later.Length, calls.ends, "each ended once");
            }
        }

        [Test]
        public static void ADestroyedTargetEndsItsTweensWithoutCallbacks()
        {
            using (Stage stage = new Stage())
            {
                GameObject destroyed = stage.Make("Destroyed");
                GameObject destroyedAtOnce = stage.Make("DestroyedAtOnce");
                SwatchBehaviour swatch = stage.Make("Swatch").AddComponent<SwatchBehaviour>();
                swatch.color = Color.red;
                Calls calls = new Calls();
                TweenHandle move = Tween.Move(destroyed, TweenMode.To, Vector3.one, Ease.Linear, 1f, 0f, null,
                                              calls.OnEnd);
                TweenHandle turn = Tween.Rotate(destroyedAtOnce, TweenMode.By, new Vector3(0f, 90f, 0f),
                                                Ease.SineOut, 1f, 0f, null, calls.OnEnd);
                TweenHandle tint = Tween.Tint(swatch, TweenMode.To, Color.green, Ease.Linear, 1f, 0f, null,
                                              calls.OnEnd);
                TweenHandle waiting = Tween.Move(destroyed, TweenMode.By, Vector3.one, Ease.Linear, 1f, 0.5f,
                                                 calls.OnStart, calls.OnEnd);
                Stage.Play(0.3f);
                string[] logged = NativeFixtures.CaptureLog(delegate {
                    Object.Destroy(destroyed);
                    Object.DestroyImmediate(destroyedAtOnce);
                    Object.Destroy(swatch);
                    Stage.Play(1.5f);
                });
                Assert.AreEqual(0, Stage.Errors(logged), "no error: " + String.Join("\n", logged));
                Assert.IsFalse(move.running || turn.running || tint.running || waiting.running, "all ended");
                Assert.AreEqual(0, calls.starts + calls.ends, "no callbacks");
            }
        }

        [Test]
        public static void AThrowingCallbackIsLoggedAndTheOtherTweensRunOn()
        {
            using (Stage stage = new Stage())
            {
                GameObject thrower = stage.Make("Thrower");
                GameObject other = stage.Make("Other");
                Tween.Move(thrower, TweenMode.By, Vector3.one, Ease.Linear, 0.1f, 0f, null,
                           delegate { throw new InvalidOperationException("callback fault"); });
                Calls calls = new Calls();
                Tween.Move(other, TweenMode.To, new Vector3(1f, 0f, 0f), Ease.Linear, 0.1f, 0f, null, calls.OnEnd);
                string[] logged = NativeFixtures.CaptureLog(delegate { Stage.Play(0.2f); });
                Assert.AreEqual(1, Stage.Errors(logged), "one error: " + String.Join("\n", logged));
                Assert.IsTrue(String.Join("\n", logged).Contains("callback fault"), "the exception's message");
                Assert.AreEqual(1f, other.transform.localPosition.x, "the later tween ended on its target");
                Assert.AreEqual(1, calls.ends, "and called back");
            }
        }
    }
}
