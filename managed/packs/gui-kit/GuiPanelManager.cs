using System;
using OrrexEngine;
using OrrexTweens;

namespace OrrexGuiKit
{
    // Slides a row of panels, the manager's children: the current one rests
    // at the manager's origin, the others wait spacing to the side (local x,
    // their own y and z kept). A step slides the outgoing panel out to one
    // side and the incoming one in from the other, as quadratic ease-out
    // tweens of their local positions over slideTime: forward, the incoming
    // comes from +x and the outgoing leaves to -x; back, the reverse. A call
    // during a slide finishes it at once and starts the new one. A step is
    // only an animation; which page is chosen is its caller's business.
    public class GuiPanelManager : MonoBehaviour
    {
        public GameObject[] panels;
        // At either end of the row: wrap to the other end when set, stay when clear.
        public bool wraps;
        // [Units: s] Not above 0: the panels jump.
        public float slideTime = 0.5f;
        // [Units: the manager's local units]
        public float spacing = 10f;

        private int m_Current = -1;
        private TweenHandle m_Out;
        private TweenHandle m_In;
        private GameObject m_OutPanel;
        private GameObject m_InPanel;
        private float m_OutX;

        // The index of the panel coming in, set when its slide starts; -1
        // without panels.
        public int current
        {
            get
            {
                Place();
                return m_Current;
            }
        }

        public void MoveForward()
        {
            Place();
            int count = Count();
            if (count == 0)
                return;
            int next = m_Current + 1;
            if (next >= count)
            {
                if (!wraps)
                    return;
                next = 0;
            }
            Slide(next, 1f);
        }

        public void MoveBack()
        {
            Place();
            int count = Count();
            if (count == 0)
                return;
            int next = m_Current - 1;
            if (next < 0)
            {
                if (!wraps)
                    return;
                next = count - 1;
            }
            Slide(next, -1f);
        }

        // Slides in panels[index], from the side its place in the row gives
        // (forward for a later panel). The current one is left as it is. An
        // index outside the row changes nothing, with a warning.
        public void BringIn(int index)
        {
            Place();
            int count = Count();
            if (index < 0 || index >= count)
            {
                Debug.LogWarning("GuiPanelManager on \"" + name + "\": no panel " + index + " in a row of " + count, this);
                return;
            }
            if (index == m_Current)
                return;
            Slide(index, index > m_Current ? 1f : -1f);
        }

        void Start()
        {
            Place();
        }

        // The first use lays the row out: panel 0 in, the others waiting
        // on the forward side.
        private void Place()
        {
            if (m_Current >= 0 || Count() == 0)
                return;
            m_Current = 0;
            for (int i = 0; i < panels.Length; ++i)
                LocalX.Set(panels[i], i == 0 ? 0f : spacing);
        }

        private void Slide(int next, float direction)
        {
            Finish();
            GameObject outgoing = panels[m_Current];
            GameObject incoming = panels[next];
            m_Current = next;
            LocalX.Set(incoming, direction * spacing);
            m_OutPanel = outgoing;
            m_InPanel = incoming;
            m_OutX = -direction * spacing;
            if (!(slideTime > 0f) || float.IsInfinity(slideTime))
            {
                Finish();
                return;
            }
            m_Out = SlideTo(outgoing, m_OutX);
            m_In = SlideTo(incoming, 0f);
        }

        private TweenHandle SlideTo(GameObject panel, float x)
        {
            if (panel == null)
                return null;
            Vector3 to = panel.transform.localPosition;
            to.x = x;
            return Tween.Move(panel, TweenMode.To, to, Ease.QuadOut, slideTime);
        }

        // The slide under way ends where it was going.
        private void Finish()
        {
            if (m_Out != null)
                m_Out.Stop();
            if (m_In != null)
                m_In.Stop();
            m_Out = null;
            m_In = null;
            if (m_OutPanel != null && m_OutPanel != m_InPanel)
                LocalX.Set(m_OutPanel, m_OutX);
            if (m_InPanel != null)
                LocalX.Set(m_InPanel, 0f);
            m_OutPanel = null;
            m_InPanel = null;
        }

        private int Count()
        {
            return panels != null ? panels.Length : 0;
        }
    }
}
