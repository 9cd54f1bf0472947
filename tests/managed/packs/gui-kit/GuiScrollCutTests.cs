using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GuiKitTests
{
    // What of ItemList's items lies outside its viewport (world y 60 to
    // 220, the list's origin at y 220) is cut off at the end of the frame:
    // a quad is drawn only in its part inside, with its texture cut alike,
    // a text that does not lie whole inside is not drawn, and touches on a
    // cut-off part go through it (containers.txt from frame 460).
    public class GuiScrollCutTests
    {
        static void ScrollTo(GuiScrollList list, float position)
        {
            list.scrollPosition = position;
            NativeFixtures.PlayFrames(1);
        }

        static Mesh Shown(GuiListItem item)
        {
            return item.GetComponent<MeshFilter>().sharedMesh;
        }

        static void Span(Mesh mesh, out float low, out float high)
        {
            low = float.PositiveInfinity;
            high = float.NegativeInfinity;
            foreach (Vector2 uv in mesh.uv)
            {
                low = Mathf.Min(low, uv.y);
                high = Mathf.Max(high, uv.y);
            }
        }

        [Test]
        public static void ThePartsOfItemsOutsideTheViewportAreCutOffAndComeBackWholeInside()
        {
            GuiScrollList list = Containers.List;
            GuiListItem three = Containers.Item(3);
            GuiListItem one = Containers.Item(1);
            Renderer caption = GameObject.Find("Caption").GetComponent<Renderer>();
            // At the end Item3 (80 long from 210) lies whole inside.
            ScrollTo(list, 1f);
            Mesh own = Shown(three);
            Assert.AreEqual(4, own.vertexCount, "a quad");
            Assert.IsTrue(caption.enabled, "its text whole inside, drawn");
            float vLow, vHigh;
            Span(own, out vLow, out vHigh);

            // At the start it runs 130 to 210 down the list: 30 inside.
            ScrollTo(list, 0f);
            Mesh oneOwn = Shown(one);
            Mesh cut = Shown(three);
            Assert.IsTrue(cut != own, "drawn from a cut copy");
            Bounds drawn = three.renderer.bounds;
            Containers.Near(60f, drawn.min.y, "cut at the viewport's bottom");
            Containers.Near(90f, drawn.max.y, "its top where it was");
            Containers.Near(-140f, drawn.min.x, "as wide as before, left");
            Containers.Near(-40f, drawn.max.x, "and right");
            float low, high;
            Span(cut, out low, out high);
            Containers.Near(vHigh, high, "the picture's top kept");
            Containers.Near(vHigh - (vHigh - vLow) * 30f / 80f, low, "and its top 30 of 80 only");
            Assert.AreEqual(4, own.vertexCount, "its own mesh untouched");
            Assert.IsTrue(three.renderer.enabled, "the renderer still on");
            Assert.IsFalse(caption.enabled, "its text (20 below its middle) outside, not drawn");

            // A third of the way: the text runs 154 to 166, across the bottom.
            ScrollTo(list, 1f / 3f);
            Assert.IsFalse(caption.enabled, "a text across the edge, not drawn");

            // Halfway, Item1 (40 to 100) runs over the top by 5.
            ScrollTo(list, 0.5f);
            Assert.IsTrue(Shown(one) != oneOwn, "Item1 cut");
            Containers.Near(220f, one.renderer.bounds.max.y, "at the viewport's top");
            Containers.Near(220f - 55f, one.renderer.bounds.min.y, "its bottom where it was");

            ScrollTo(list, 0f);
            Assert.IsTrue(Shown(one) == oneOwn, "Item1 whole again, from its own mesh");
            ScrollTo(list, 1f);
            Assert.IsTrue(Shown(three) == own, "Item3 whole again, from its own mesh");
            Assert.IsTrue(caption.enabled, "the text drawn again");
            ScrollTo(list, 0f);
        }

        [Test]
        public static void AnItemTakenOutOfTheListIsDrawnWholeAgain()
        {
            GuiScrollList list = Containers.List;
            GuiListItem three = Containers.Item(3);
            Renderer caption = GameObject.Find("Caption").GetComponent<Renderer>();
            ScrollTo(list, 0f);
            Mesh cut = Shown(three);
            list.RemoveItem(three, false);
            Assert.IsTrue(Shown(three) != cut && Shown(three).vertexCount == 4, "its own quad again");
            Assert.IsTrue(caption.enabled, "its text drawn again");
            list.InsertItem(three, 3);
            ScrollTo(list, 0f);
            Containers.Near(60f, three.renderer.bounds.min.y, "cut again once back");
            Assert.IsFalse(caption.enabled, "its text outside again");
        }

        [Test]
        public static void ATouchOnTheCutOffPartOfAnItemGoesThroughIt()
        {
            GuiScrollList list = Containers.List;
            ScrollTo(list, 0f);
            Recorder onThree = new Recorder();
            bool armed = true;
            Containers.Item(3).GetComponent<GuiControl>().AddInputDelegate(input => { if (armed) onThree.Handler(input); });
            try
            {
                NativeFixtures.PlayUntilFrame(460);
                int from = Kit.Logged;
                NativeFixtures.PlayUntilFrame(463);
                Assert.AreEqual("", onThree.Codes, "nothing for Item3 below the viewport");
                Assert.AreEqual("1 3", Kit.Codes("FullScreen", from), "the control behind had the tap");
                from = Kit.Logged;
                NativeFixtures.PlayUntilFrame(468);
                Assert.AreEqual("1 3", onThree.Codes, "Item3 where it is drawn");
                Assert.AreEqual("", Kit.Codes("FullScreen", from), "and nothing behind it");
            }
            finally
            {
                armed = false;
            }
        }

        // An item of no control of its own is its list's: a drag on it
        // scrolls the list.
        [Test]
        public static void ADragOnAnItemWithoutAControlScrollsItsList()
        {
            GuiScrollList list = Containers.List;
            ScrollTo(list, 0f);
            Recorder onList = new Recorder();
            bool armed = true;
            list.AddInputDelegate(input => { if (armed) onList.Handler(input); });
            using (Stage stage = new Stage())
            {
                GuiListItem plain = stage.Make("Plain", Vector3.zero).AddComponent<GuiListItem>();
                BoxCollider box = plain.gameObject.AddComponent<BoxCollider>();
                box.size = new Vector3(100f, 40f, 1f);
                plain.length = 40f;
                plain.transform.localPosition = new Vector3(0f, 0f, -1f);
                list.InsertItem(plain, 0);
                try
                {
                    NativeFixtures.PlayUntilFrame(490);
                    Assert.AreEqual("1 7 7 3", onList.Codes, "the list had the press");
                    Containers.Near(20f, list.scrollPosition * (Containers.Range + 40f), "scrolled by the finger");
                }
                finally
                {
                    armed = false;
                    list.RemoveItem(plain, false);
                    list.scrollPosition = 0f;
                }
            }
        }
    }
}
