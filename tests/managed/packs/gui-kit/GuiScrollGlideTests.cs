using System.Collections.Generic;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GuiKitTests
{
    // ItemList's glide after a drag (containers.txt from frame 240): a finger
    // that leaves the list moving sets it going on at the finger's speed,
    // slowing down; held still first, it leaves the list where it is; an end
    // of the list, a press or a script's scroll stops it. 1/30 s a frame.
    public class GuiScrollGlideTests
    {
        // The offsets after each of the next frames.
        static List<float> OffsetsFor(GuiScrollList list, int frames)
        {
            List<float> offsets = new List<float>();
            for (int i = 0; i < frames; ++i)
            {
                NativeFixtures.PlayFrames(1);
                offsets.Add(Containers.Offset(list));
            }
            return offsets;
        }

        [Test]
        public static void ADragThatEndsMovingGoesOnSlowingDownUntilItStops()
        {
            GuiScrollList list = Containers.List;
            list.scrollPosition = 0f;
            NativeFixtures.PlayUntilFrame(245);
            // 6 units in 0.1 s: 60 a second when the finger lifts at 244.
            Containers.Near(6f, Containers.Offset(list), "where the finger left it");
            List<float> offsets = OffsetsFor(list, 55);
            float last = 6f, step = float.PositiveInfinity;
            int moving = 0;
            foreach (float offset in offsets)
            {
                float moved = offset - last;
                if (moved == 0f)
                    continue;
                ++moving;
                Assert.IsTrue(moved > 0f && moved < step, "on down the list, ever slower: " + string.Join(" ", Strings(offsets)));
                step = moved;
                last = offset;
            }
            // At 60 a second slowing by e^(-2t) down to 5 a second: about 27
            // units more, in a little over a second.
            Assert.IsTrue(last > 30f && last < 36f, "came to rest at " + last);
            Assert.IsTrue(moving >= 30 && moving <= 45, "glided for " + moving + " frames");
            Assert.IsTrue(step < 0.2f, "slowed down to " + step + " a frame before it stopped");
        }

        [Test]
        public static void AFingerHeldStillBeforeItLiftsLeavesTheListWhereItIs()
        {
            GuiScrollList list = Containers.List;
            list.scrollPosition = 0f;
            NativeFixtures.PlayUntilFrame(310);
            Containers.Near(6f, Containers.Offset(list), "where the finger left it");
            foreach (float offset in OffsetsFor(list, 20))
                Containers.Near(6f, offset, "no glide");
        }

        [Test]
        public static void AGlideStopsAtTheEndOfTheList()
        {
            GuiScrollList list = Containers.List;
            list.scrollPosition = 0f;
            NativeFixtures.PlayUntilFrame(344);
            Containers.Near(60f, Containers.Offset(list), "where the finger left it");
            List<float> offsets = OffsetsFor(list, 16);
            Assert.AreEqual(1f, list.scrollPosition, "at the end");
            foreach (float offset in offsets)
                Assert.IsTrue(offset <= Containers.Range, "never past the end: " + offset);
        }

        [Test]
        public static void AScriptsScrollOrAPressStopsTheGlide()
        {
            GuiScrollList list = Containers.List;
            list.scrollPosition = 0f;
            NativeFixtures.PlayUntilFrame(388);
            float reached = Containers.Offset(list);
            Assert.IsTrue(reached > 6.5f, "gliding: " + reached);
            list.scrollPosition = 0.5f;
            foreach (float offset in OffsetsFor(list, 20))
                Containers.Near(45f, offset, "stopped by the script's scroll");

            list.scrollPosition = 0f;
            NativeFixtures.PlayUntilFrame(420);
            reached = Containers.Offset(list);
            Assert.IsTrue(reached > 6.5f, "gliding again: " + reached);
            // The press is handled before the list's update of its frame.
            foreach (float offset in OffsetsFor(list, 16))
                Containers.Near(reached, offset, "stopped by the press, held still and lifted");
            list.scrollPosition = 0f;
        }

        static string[] Strings(List<float> values)
        {
            string[] texts = new string[values.Count];
            for (int i = 0; i < values.Count; ++i)
                texts[i] = values[i].ToString("0.###");
            return texts;
        }
    }
}
