using System.Collections.Generic;
using OrrexEngine;

namespace OrrexGuiKit
{
    // One entry of a scroll list, on the entry's object beside its collider
    // and, when it takes taps, its control. The list places the object by
    // the middle of its extent, so a collider centred on the object covers
    // the item's span. A control on the item hands every record it gets to
    // its list too, so drags that begin on an item scroll the list. What of
    // the item's renderers lies outside its list's viewport is cut off
    // (RendererCut), and touches there go through it.
    public class GuiListItem : MonoBehaviour
    {
        // [Units: the list's local units] The item's extent along the list;
        // when not above 0 as the item is inserted, the list takes its
        // collider's height. One negative or not finite takes no room.
        public float length;

        private GuiScrollList m_List;
        private Transform m_Transform;
        private int m_Index = -1;
        private Transform m_FormerParent;
        private GuiControl m_Forwarding;
        private bool m_Hidden;
        // The renderers the list switched off, and only those, come back on.
        private readonly List<Renderer> m_SwitchedOff = new List<Renderer>();
        // The item's renderers as the last cut found them.
        private readonly List<RendererCut> m_Cuts = new List<RendererCut>();

        // Its position in its list, renumbered on every insert and remove;
        // -1 while in no list.
        public int index
        {
            get { return m_Index; }
        }

        // The list holding the item, null for none.
        public GuiScrollList list
        {
            get { return m_List; }
        }

        // Not hidden, in a list that takes touches (or in none).
        internal bool takesTouches
        {
            get { return !m_Hidden && (m_List == null || m_List.takesTouches); }
        }

        // Whether a touch meeting the item's collider at that world point
        // reaches it: it takes touches and is drawn there, inside its list's
        // viewport.
        internal bool TakesTouchAt(Vector3 point)
        {
            return takesTouches && (m_List == null || m_List.InView(point));
        }

        // The item's transform, kept for the list's layout.
        internal Transform placed
        {
            get { return m_Transform; }
        }

        internal void Join(GuiScrollList joined, int at)
        {
            m_Transform = transform;
            m_List = joined;
            m_Index = at;
            m_FormerParent = transform.parent;
            if (m_FormerParent != joined.transform)
                transform.parent = joined.transform;
            GuiControl control = GetComponent<GuiControl>();
            if (control != null && control != m_Forwarding)
            {
                m_Forwarding = control;
                control.AddInputDelegate(Forward);
            }
        }

        internal void Renumber(int at)
        {
            m_Index = at;
        }

        // Out of the list: shown again and back under its former parent.
        internal void Leave(bool restore)
        {
            m_List = null;
            m_Index = -1;
            DropCuts();
            if (!restore)
                return;
            SetHidden(false);
            if (transform.parent != m_FormerParent)
                transform.parent = m_FormerParent;
            m_FormerParent = null;
        }

        internal void SetHidden(bool hide)
        {
            if (hide == m_Hidden)
                return;
            m_Hidden = hide;
            if (hide)
            {
                Uncut();
                Renderer[] renderers = GetComponentsInChildren<Renderer>();
                for (int i = 0; i < renderers.Length; ++i)
                {
                    if (renderers[i].enabled)
                    {
                        renderers[i].enabled = false;
                        m_SwitchedOff.Add(renderers[i]);
                    }
                }
                return;
            }
            for (int i = 0; i < m_SwitchedOff.Count; ++i)
            {
                if (m_SwitchedOff[i] != null)
                    m_SwitchedOff[i].enabled = true;
            }
            m_SwitchedOff.Clear();
        }

        // Cuts each renderer of a shown item to the band low <= y <= high of
        // the list's space (toList: world to the list's local space); true
        // while any of them is cut. The renderers are looked up afresh, so a
        // part added to the item is cut too.
        internal bool Cut(Matrix4x4 toList, float low, float high)
        {
            if (m_Hidden)
                return false;
            Renderer[] renderers = GetComponentsInChildren<Renderer>();
            for (int i = m_Cuts.Count - 1; i >= 0; --i)
            {
                if (System.Array.IndexOf(renderers, m_Cuts[i].renderer) < 0)
                {
                    m_Cuts[i].Dispose();
                    m_Cuts.RemoveAt(i);
                }
            }
            bool cut = false;
            for (int i = 0; i < renderers.Length; ++i)
            {
                RendererCut found = null;
                for (int j = 0; j < m_Cuts.Count && found == null; ++j)
                {
                    if (m_Cuts[j].renderer == renderers[i])
                        found = m_Cuts[j];
                }
                if (found == null)
                {
                    found = new RendererCut(renderers[i]);
                    m_Cuts.Add(found);
                }
                cut |= found.Apply(toList, low, high);
            }
            return cut;
        }

        // Every renderer drawn whole again.
        private void Uncut()
        {
            for (int i = 0; i < m_Cuts.Count; ++i)
                m_Cuts[i].Restore();
        }

        private void DropCuts()
        {
            for (int i = 0; i < m_Cuts.Count; ++i)
                m_Cuts[i].Dispose();
            m_Cuts.Clear();
        }

        void OnDestroy()
        {
            DropCuts();
            if (m_List != null)
                m_List.Forget(this);
        }

        private void Forward(GuiInput input)
        {
            if (m_List != null)
                m_List.HearItem(input);
        }
    }
}
