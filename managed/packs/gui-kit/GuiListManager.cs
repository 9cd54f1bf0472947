using OrrexEngine;

namespace OrrexGuiKit
{
    // Lays its list out again on request: set pending (after changing item
    // lengths or the viewport, say) and the next update lays the list out
    // once and clears it.
    public class GuiListManager : MonoBehaviour
    {
        public GuiScrollList list;
        public bool pending;

        void Update()
        {
            if (!pending)
                return;
            pending = false;
            if (list != null)
                list.Layout();
        }
    }
}
