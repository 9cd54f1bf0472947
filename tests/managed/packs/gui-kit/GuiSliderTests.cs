using System;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GuiKitTests
{
    // GuiKitChecks' Slider: the knob from x -100 to 100, 7 steps; by script,
    // then the drags of containers.txt.
    public class GuiSliderTests
    {
        struct ValueCase
        {
            public float set;
            public float value;
            public float knobX;
        }

        [Test]
        public static void SettingTheValuePlacesTheKnobAtOnceClampedAndNaNIsRefused()
        {
            GuiSlider slider = Containers.Slider;
            Assert.AreEqual(0.5f, slider.value, "read from the knob's place in the scene");
            ValueCase[] cases = {
                new ValueCase { set = 0.5f, value = 0.5f, knobX = 0f },
                new ValueCase { set = 0.4f, value = 0.4f, knobX = -20f },
                new ValueCase { set = 1.5f, value = 1f, knobX = 100f },
                new ValueCase { set = -2f, value = 0f, knobX = -100f },
            };
            foreach (ValueCase c in cases)
            {
                slider.value = c.set;
                Assert.AreEqual(c.value, slider.value, "value " + c.set);
                Containers.Near(c.knobX, Containers.KnobX, "the knob, value " + c.set);
            }
            slider.value = 0.5f;
            Assert.AreEqual("value", Assert.Throws<ArgumentException>(() => slider.value = float.NaN).ParamName, "NaN");
            Assert.AreEqual(0.5f, slider.value, "the value unchanged");
            Containers.Near(0f, Containers.KnobX, "the knob unchanged, at the middle");
        }

        [Test]
        public static void TheKnobFollowsADragClampedAndSnapsOnReleaseOnlyWithMoreThanOneStep()
        {
            GuiSlider slider = Containers.Slider;
            NativeFixtures.PlayUntilFrame(200);
            Assert.AreEqual(0.5f, slider.value, "from the middle");
            float[] drag = { 0.5f, 0.45f, 0.4f };
            foreach (float expected in drag)
            {
                NativeFixtures.PlayFrames(1);
                Containers.Near(expected, slider.value, "with the finger");
                Containers.Near(-100f + 200f * expected, Containers.KnobX, "the knob with the finger");
            }
            NativeFixtures.PlayFrames(1);
            Containers.Near(1f / 3f, slider.value, "released at 0.4: snapped to step 2 of 0 to 6");
            Containers.Near(-100f + 200f / 3f, Containers.KnobX, "the knob at step 2");

            try
            {
                slider.stepCount = 1;
                NativeFixtures.PlayUntilFrame(212);
                Assert.AreEqual(1f, slider.value, "past the end: clamped");
                Containers.Near(100f, Containers.KnobX, "the knob at maxX");
                NativeFixtures.PlayFrames(2);
                Containers.Near(56.6667f / 200f, slider.value, "1 step: released where it was");

                slider.stepCount = 0;
                NativeFixtures.PlayUntilFrame(223);
                Containers.Near(36.6667f / 200f, slider.value, "0 steps: released where it was");
            }
            finally
            {
                slider.stepCount = 7;
            }
        }
    }
}
