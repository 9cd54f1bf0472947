using System.Collections.Generic;
using OrrexEngine;

namespace OrrexGuiKit
{
    // One entry of a scroll list, on the entry's object beside its collider
    // and, when it takes taps, its control. The list places the object by
    // the middle of its extent, so a collider centred on the object covers
    // the item's span. A control on the item hands every record it gets to
    // its list too, so drags that begin on an item scroll the list.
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

        void OnDestroy()
        {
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
