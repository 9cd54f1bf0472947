using System;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GamePagesTests
{
    public class SpinningPropTests
    {
        static SpinningProp Prop { get { return Title.Find<SpinningProp>(GameNames.Objects.SpinningProp); } }

        static void Send(SpinningProp prop, int code, float x)
        {
            prop.inputElement.ProcessInput(new GuiInput(code, new Vector3(x, 300f, 0f), -1));
        }

        // Press, slide by `length` over a few frames, release there.
        static void Drag(SpinningProp prop, float length)
        {
            Send(prop, GuiInputCode.Press, 100f);
            NativeFixtures.PlayFrames(2);
            for (int i = 1; i <= 4; ++i)
            {
                Send(prop, GuiInputCode.Move, 100f + length * i / 4f);
                NativeFixtures.PlayFrames(2);
            }
            Send(prop, GuiInputCode.Release, 100f + length);
        }

        static float Turned(SpinningProp prop, float before)
        {
            return Mathf.DeltaAngle(before, prop.spinObject.transform.localEulerAngles.y);
        }

        [Test]
        public static void ReleaseSpinsGrowWithTheDragAndTheSlowTurnComesBack()
        {
            Title.Ready();
            SpinningProp prop = Prop;
            Title.Until(() => prop.gameObject.layer == 8, 2f, "the prop on layer 8");
            prop.Resume();
            // Keeps the drag steps from turning it about x, so the spin
            // about y reads plainly.
            prop.dragThreshold = 1000f;
            var cases = new[]
            {
                new { length = 15f, angle = 60f, time = 5f, resume = 1.75f },
                new { length = 20f, angle = 60f, time = 5f, resume = 1.75f },
                new { length = 150f, angle = 720f, time = 6f, resume = 4.32f },
                new { length = 260f, angle = 720f, time = 6f, resume = 4.32f },
            };
            foreach (var c in cases)
            {
                prop.spinObject.transform.localEulerAngles = Vector3.zero;
                Drag(prop, c.length);
                Assert.IsFalse(prop.dragging, c.length + ": released");
                Assert.AreEqual(c.length, prop.dragAmount, c.length + ": the drag amount");
                Assert.IsTrue(prop.reversed, "a drag to the right turns the other way");
                float released = Time.time;
                TweenProbe spin = new TweenProbe(prop);
                Title.At(released + c.resume - 0.1f);
                Assert.IsTrue(spin.Same(prop), c.length + ": still the release spin");
                float t = Time.time - released;
                float done = 1f - Mathf.Pow(1f - t / c.time, 4f);
                float off = Mathf.DeltaAngle(-c.angle * done, Turned(prop, 0f));
                Assert.IsTrue(Mathf.Abs(off) < 2.5f, c.length + ": quart out by " + c.angle + " over " + c.time + " s, off by " + off + " at " + t);
                Title.At(released + c.resume + 0.1f);
                Assert.IsFalse(spin.Same(prop), c.length + ": the slow turn again");
                Assert.IsTrue(prop.moving && prop.spinHandle.running, "turning");
                prop.Halt();
                Title.At(released + c.time + 0.1f);
                prop.Resume();
            }
            prop.dragThreshold = 0.01f;
        }

        // The handle the prop holds now, to tell a later spin from it.
        class TweenProbe
        {
            readonly OrrexTweens.TweenHandle handle;

            public TweenProbe(SpinningProp prop)
            {
                NativeFixtures.PlayFrames(1);
                handle = prop.spinHandle;
            }

            public bool Same(SpinningProp prop)
            {
                return ReferenceEquals(handle, prop.spinHandle);
            }
        }

        [Test]
        public static void TouchesAreOnlyRecordedWhileRefusedOrHalted()
        {
            Title.Ready();
            SpinningProp prop = Prop;
            TitleScreen title = Title.Find<TitleScreen>(GameNames.Objects.TitleScreen);
            prop.Resume();
            title.acceptInput = false;
            Send(prop, GuiInputCode.Press, 42f);
            Assert.AreEqual(42f, prop.lastTouch.x, "recorded");
            Assert.IsFalse(prop.dragging, "the title refuses input");
            title.acceptInput = true;

            prop.Halt();
            Assert.IsTrue(prop.blocked && !prop.moving, "halted");
            Send(prop, GuiInputCode.Press, 43f);
            Assert.IsFalse(prop.dragging, "halted");
            prop.StartIdleSpin();
            Assert.IsFalse(prop.moving, "no slow turn while halted");

            prop.Resume();
            Assert.IsTrue(prop.moving && !prop.blocked, "the slow turn again");
            // A drag step with the default threshold turns the prop about x.
            prop.spinObject.transform.localEulerAngles = Vector3.zero;
            Send(prop, GuiInputCode.Press, 100f);
            Send(prop, GuiInputCode.Move, 130f);
            NativeFixtures.PlayFrames(3);
            Assert.IsTrue(prop.dragging && !prop.moving, "dragging stops the slow turn");
            Assert.IsTrue(prop.spinObject.transform.localEulerAngles.x != 0f, "turned by the drag");
            Send(prop, GuiInputCode.Cancelled, 130f);
            Assert.IsFalse(prop.dragging, "a cancel ends the drag");
        }

        [Test]
        public static void IdleClipsNeverRepeat()
        {
            Title.Ready();
            SpinningProp prop = Prop;
            string[] names = { GameNames.Clips.PropIdle0, GameNames.Clips.PropIdle1, GameNames.Clips.PropIdle2, GameNames.Clips.PropIdle3 };
            for (int seed = 1; seed <= 5; ++seed)
            {
                OrrexEngine.Random.seed = seed;
                int[] seen = new int[4];
                int last = prop.lastClip;
                for (int i = 0; i < 60; ++i)
                {
                    prop.PlayRandomClip();
                    Assert.IsTrue(last != prop.lastClip, "seed " + seed + " draw " + i);
                    last = prop.lastClip;
                    ++seen[last];
                    float speed = prop.clipAnimation[names[last]].speed;
                    Assert.IsTrue(speed >= 0.1f && speed <= 0.3f, "a slow speed " + speed);
                }
                Assert.IsTrue(Array.TrueForAll(seen, n => n > 0), "seed " + seed + ": all four clips");
            }
            NativeFixtures.PlayFrames(2);
            Assert.IsTrue(prop.clipAnimation.IsPlaying(names[prop.lastClip]), "the last one plays");
        }
    }
}
