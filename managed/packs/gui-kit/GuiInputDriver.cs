using System;
using System.Collections.Generic;
using OrrexEngine;
using Object = OrrexEngine.Object;

namespace OrrexGuiKit
{
    // Turns the engine's touches into the controls' input records, once a
    // frame before the game's behaviours update (the bundle gives this class
    // an early execution order). A touch that begins is cast as a ray
    // through the control cameras in their drawing order, the one drawn
    // last first, each only where its viewport lies, against the layers
    // that camera draws: the first camera whose ray meets a collider decides,
    // by the nearest one it meets (what it draws last: its sprites are drawn
    // back to front). That collider's control (a list item without one:
    // its list) takes the press when it is in StateNormal and sees its
    // touches through that camera; a control seen through another camera is
    // looked through, and any other collider takes the touch for nobody. A press is followed to its end. One driver
    // exists, on a game object of its own made when the first control is
    // enabled and kept across level loads. A frame without touches or
    // presses allocates nothing.
    internal sealed class GuiInputDriver : MonoBehaviour
    {
        private const string ObjectName = "GuiInputDriver";
        private static GuiInputDriver s_Current;
        private static Camera s_Main;
        private static Camera[] s_Shown;
        private static int s_MainFrame = -1;
        // The enabled controls, whose cameras the hit test casts through.
        private static readonly List<GuiControl> s_Controls = new List<GuiControl>();
        private static int s_LastToken;

        // One followed touch.
        private struct Press
        {
            public int fingerId;
            public GuiControl control;
            public int token;
            public Vector3 position;
            public bool wentOff;
            public bool listed;
        }

        private Press[] m_Presses = new Press[16];
        private int m_PressCount;
        private readonly List<Camera> m_Cameras = new List<Camera>(4);
        private int m_CamerasFrame = -1;

        internal static void Add(GuiControl control)
        {
            s_Controls.Add(control);
            if (s_Current == null)
            {
                GameObject host = new GameObject(ObjectName);
                Object.DontDestroyOnLoad(host);
                s_Current = host.AddComponent<GuiInputDriver>();
            }
        }

        internal static void Remove(GuiControl control)
        {
            s_Controls.Remove(control);
        }

        void Update()
        {
            EndStoppedPresses();
            for (int i = 0; i < m_PressCount; ++i)
                m_Presses[i].listed = false;
            int count = Input.touchCount;
            for (int i = 0; i < count; ++i)
            {
                Touch touch = Input.GetTouch(i);
                Vector2 point = touch.position;
                Vector3 position = new Vector3(point.x, point.y, 0f);
                int index = Find(touch.fingerId);
                if (touch.phase == TouchPhase.Began)
                {
                    // A press the table never ended: its finger is someone new.
                    if (index >= 0)
                        End(index, GuiInputCode.Cancelled);
                    Begin(touch.fingerId, position);
                    continue;
                }
                if (index < 0)
                    continue;
                // A handler earlier in this pass may have reset or destroyed its control.
                if (!Follows(m_Presses[index]))
                {
                    Remove(index);
                    continue;
                }
                m_Presses[index].listed = true;
                m_Presses[index].position = position;
                switch (touch.phase)
                {
                    case TouchPhase.Moved:
                        Move(index);
                        break;
                    case TouchPhase.Ended:
                        End(index, IsOver(m_Presses[index].control, position) ? GuiInputCode.Release
                                                                                : GuiInputCode.ReleaseOff);
                        break;
                    case TouchPhase.Canceled:
                        End(index, GuiInputCode.Cancelled);
                        break;
                }
            }
            // A finger gone from the table without an end was lost by the system.
            for (int i = m_PressCount - 1; i >= 0; --i)
            {
                if (i < m_PressCount && !m_Presses[i].listed)
                    End(i, GuiInputCode.Cancelled);
            }
        }

        // Without a driver no press would end: they are forgotten, and the
        // next control enabled makes a new driver.
        void OnDestroy()
        {
            for (int i = 0; i < m_PressCount; ++i)
                Forget(i);
            m_PressCount = 0;
            if (ReferenceEquals(s_Current, this))
                s_Current = null;
        }

        private void Begin(int fingerId, Vector3 position)
        {
            GuiControl control = HitTest(position);
            if (control == null || control.state != GuiControl.StateNormal)
                return;
            if (m_PressCount == m_Presses.Length)
                Array.Resize(ref m_Presses, m_PressCount * 2);
            int token = ++s_LastToken;
            if (token == 0)
                token = ++s_LastToken;
            m_Presses[m_PressCount++] = new Press
            {
                fingerId = fingerId,
                control = control,
                token = token,
                position = position,
                listed = true,
            };
            control.pressToken = token;
            Send(control, GuiInputCode.Press, position, fingerId);
        }

        private void Move(int index)
        {
            Press press = m_Presses[index];
            if (!press.wentOff && !IsOver(press.control, press.position))
            {
                m_Presses[index].wentOff = true;
                Send(press.control, GuiInputCode.MoveOff, press.position, press.fingerId);
                // A handler of the move-off may have reset or stopped the control.
                if (!Follows(press))
                    return;
            }
            Send(press.control, GuiInputCode.Move, press.position, press.fingerId);
        }

        // The press is over before its record goes out, so the control's
        // handlers see it in StateNormal.
        private void End(int index, int code)
        {
            Press press = m_Presses[index];
            Remove(index);
            if (!Follows(press))
                return;
            press.control.pressToken = 0;
            Send(press.control, code, press.position, press.fingerId);
        }

        // Presses whose control is gone or was reset end without an event;
        // those whose control stopped taking input since the last pass end
        // with GuiInputCode.Stopped.
        private void EndStoppedPresses()
        {
            for (int i = m_PressCount - 1; i >= 0; --i)
            {
                if (i >= m_PressCount)
                    continue;
                Press press = m_Presses[i];
                if (!Follows(press))
                {
                    Remove(i);
                    continue;
                }
                Collider collider = press.control.collider;
                if (press.control.live && collider != null && collider.enabled)
                    continue;
                End(i, GuiInputCode.Stopped);
            }
        }

        private static bool Follows(Press press)
        {
            return press.control != null && press.control.pressToken == press.token;
        }

        private void Forget(int index)
        {
            Press press = m_Presses[index];
            if (Follows(press))
                press.control.pressToken = 0;
        }

        private void Remove(int index)
        {
            --m_PressCount;
            m_Presses[index] = m_Presses[m_PressCount];
            m_Presses[m_PressCount] = default(Press);
        }

        private int Find(int fingerId)
        {
            for (int i = 0; i < m_PressCount; ++i)
            {
                if (m_Presses[i].fingerId == fingerId)
                    return i;
            }
            return -1;
        }

        private static void Send(GuiControl control, int code, Vector3 position, int fingerId)
        {
            try
            {
                control.ProcessInput(new GuiInput(code, position, fingerId));
            }
            catch (Exception exception)
            {
                Debug.LogError(exception);
            }
        }

        // The control drawn on top at the point: the cameras in drawing
        // order, the last drawn first, each through its own viewport. The
        // colliders of list items that take no touches there (hidden, cut
        // off by their list's viewport, or their list's collider off) are
        // looked through, and so are controls seen through another camera.
        private GuiControl HitTest(Vector3 position)
        {
            GatherCameras();
            for (int i = 0; i < m_Cameras.Count; ++i)
            {
                Camera view = m_Cameras[i];
                if (view == null || !view.enabled || !view.pixelRect.Contains(position))
                    continue;
                GuiControl top;
                if (TopHit(view, position, out top))
                    return top;
            }
            return null;
        }

        // The control of the nearest collider the camera's ray meets that can
        // take the touch through it (null for a collider of no control); false
        // when the ray meets none. A list item without a control of its own
        // is its list's: a touch on it is the list's.
        private static bool TopHit(Camera view, Vector3 position, out GuiControl top)
        {
            top = null;
            bool found = false;
            Ray ray = view.ScreenPointToRay(position);
            RaycastHit[] hits = Physics.RaycastAll(ray, view.farClipPlane, view.cullingMask);
            float nearest = float.PositiveInfinity;
            for (int i = 0; i < hits.Length; ++i)
            {
                Collider collider = hits[i].collider;
                if (hits[i].distance >= nearest || IgnoresTouches(collider, hits[i].point))
                    continue;
                GuiControl control = collider.GetComponent<GuiControl>();
                if (control == null)
                {
                    GuiListItem item = collider.GetComponent<GuiListItem>();
                    if (item != null)
                        control = item.list;
                }
                if (control != null && ViewOf(control) != view)
                    continue;
                top = control;
                found = true;
                nearest = hits[i].distance;
            }
            return found;
        }

        private static bool IgnoresTouches(Collider collider, Vector3 point)
        {
            GuiListItem item = collider.GetComponent<GuiListItem>();
            return item != null && !item.TakesTouchAt(point);
        }

        // The enabled cameras of the enabled controls that draw on the
        // screen, once a frame, the one drawn last first (the engine draws
        // them in the order it lists them).
        private void GatherCameras()
        {
            int frame = Time.frameCount;
            if (m_CamerasFrame == frame)
                return;
            m_CamerasFrame = frame;
            m_Cameras.Clear();
            for (int i = 0; i < s_Controls.Count; ++i)
            {
                Camera view = ViewOf(s_Controls[i]);
                if (view != null && view.enabled && view.targetTexture == null && !m_Cameras.Contains(view))
                    m_Cameras.Add(view);
            }
            Camera[] drawn = Shown();
            m_Cameras.Sort((a, b) => Array.IndexOf(drawn, b).CompareTo(Array.IndexOf(drawn, a)));
        }

        // The cameras as the engine draws them, looked up once a frame.
        private static Camera[] Shown()
        {
            int frame = Time.frameCount;
            if (s_MainFrame != frame)
            {
                s_Main = Camera.main;
                s_Shown = Camera.allCameras;
                s_MainFrame = frame;
            }
            return s_Shown;
        }

        // The control's camera; unset, the camera that shows it, else the
        // main camera, looked up once a frame. A scene may draw a view of its
        // own over the main one (the title over play): its controls are
        // seen through the camera that draws them.
        internal static Camera ViewOf(GuiControl control)
        {
            Camera view = control.camera;
            if (view != null)
                return view;
            int frame = Time.frameCount;
            if (control.foundViewFrame == frame)
                return control.foundView;
            Shown();
            view = Showing(control);
            control.foundView = view != null ? view : s_Main;
            control.foundViewFrame = frame;
            return control.foundView;
        }

        // Of the cameras that draw the control's layer on the screen and hold
        // its collider's centre in their view, the one drawn last; null for
        // none.
        private static Camera Showing(GuiControl control)
        {
            Collider collider = control.collider;
            if (collider == null || s_Shown == null)
                return null;
            Vector3 centre = collider.bounds.center;
            int layer = 1 << control.gameObject.layer;
            Camera shown = null;
            for (int i = 0; i < s_Shown.Length; ++i)
            {
                Camera view = s_Shown[i];
                if (view == null || !view.enabled || (view.cullingMask & layer) == 0 || view.targetTexture != null)
                    continue;
                Vector3 at = view.WorldToViewportPoint(centre);
                if (at.x < 0f || at.x > 1f || at.y < 0f || at.y > 1f || at.z < view.nearClipPlane || at.z > view.farClipPlane)
                    continue;
                shown = view;
            }
            return shown;
        }

        // Whether the ray of the control's camera through the point meets the
        // control's own collider, whatever lies in front of it, where the
        // control is drawn (a list item's part cut off by its list's viewport
        // is not).
        private bool IsOver(GuiControl control, Vector3 position)
        {
            Collider collider = control.collider;
            Camera view = ViewOf(control);
            if (collider == null || view == null)
                return false;
            RaycastHit hit;
            if (!collider.Raycast(view.ScreenPointToRay(position), out hit, view.farClipPlane))
                return false;
            GuiListItem item = control.GetComponent<GuiListItem>();
            return item == null || item.TakesTouchAt(hit.point);
        }
    }
}
