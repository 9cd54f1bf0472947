using System.Text;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GuiKitTests
{
    // The GuiKitChecks containers. ItemList's viewport is 160 units tall
    // from its origin at the input point (70, 20) down; its items Item0 to
    // Item4 are 40, 60, 30, 80 and 40 long (Item4, a list-entry clone, has
    // its length from its collider), 250 in all, so the scroll's range is
    // 90; Item3 holds a text, Caption, 20 below its middle. PanelRow's three
    // panels wait 400 to the side. Slider's knob runs from x -100 to 100
    // with 7 steps, its middle at the input point (160, 440).
    public static class Containers
    {
        public const float Range = 90f;

        public static GuiScrollList List
        {
            get { return GameObject.Find("ItemList").GetComponent<GuiScrollList>(); }
        }

        public static GuiListItem Item(int index)
        {
            return GameObject.Find("Item" + index).GetComponent<GuiListItem>();
        }

        // The five in order, at scroll 0, as the list tests leave them.
        public static GuiScrollList Listed()
        {
            GuiScrollList list = List;
            for (int i = 0; i < 5; ++i)
                list.InsertItem(Item(i), -1);
            list.scrollPosition = 0f;
            return list;
        }

        // The names of the list's items in order, "Item0 Item1".
        public static string Names(GuiScrollList list)
        {
            StringBuilder names = new StringBuilder();
            foreach (GuiListItem item in list.items)
            {
                if (names.Length > 0)
                    names.Append(' ');
                names.Append(item.name);
            }
            return names.ToString();
        }

        // Where the list puts the middle of an item starting that far down
        // the list at that offset, in the list's units.
        public static float MiddleY(float start, float length, float offset)
        {
            return -(start - offset + length * 0.5f);
        }

        public static GuiPanelManager Panels
        {
            get { return GameObject.Find("PanelRow").GetComponent<GuiPanelManager>(); }
        }

        public static float PanelX(int index)
        {
            return GameObject.Find("Panel" + index).transform.localPosition.x;
        }

        public static GuiSlider Slider
        {
            get { return GameObject.Find("Slider").GetComponent<GuiSlider>(); }
        }

        public static float KnobX
        {
            get { return GameObject.Find("Knob").transform.localPosition.x; }
        }

        // How far down the list the viewport starts.
        public static float Offset(GuiScrollList list)
        {
            return list.scrollPosition * Range;
        }

        public static void Near(float expected, float actual, string what)
        {
            Assert.IsTrue(System.Math.Abs(expected - actual) < 1e-3f, what + ": " + expected + " expected, got " + actual);
        }
    }
}
