using System;
using System.Collections.Generic;
using OrrexEngine;

namespace OrrexGuiKit
{
    // A control of the kit: a behaviour on an object with a collider. The
    // input driver gives it the touches that begin over its collider where
    // it is drawn on top (its own camera's ray, the cameras taken in their
    // drawing order) and follows each press to its end; the control hands every record to its delegates and, when used
    // (GuiInputCode.Release), plays clickSound and calls methodName on
    // scriptTarget. Without a collider, or with it switched off, it takes no
    // touches. It follows one touch at a time.
    public class GuiControl : MonoBehaviour
    {
        public const int StateNormal = 0;
        public const int StatePressed = 1;
        public const int StateDisabled = 2;

        // Called on use by name: an instance method without parameters,
        // public or not; one that returns an IEnumerator runs as a coroutine
        // of the target. Nothing is called while either is unset.
        public MonoBehaviour scriptTarget;
        public string methodName;
        // Played once on each use when set.
        public AudioSource clickSound;
        // The camera whose view the control is in. Unset, the enabled camera
        // that shows the control's collider (the one drawn last when several
        // do), else the main camera.
        public new Camera camera;

        private readonly List<GuiInputHandler> m_Handlers = new List<GuiInputHandler>();
        private readonly MethodNameCall m_Call = new MethodNameCall();
        // Between OnEnable and OnDisable: enabled on an active object.
        private bool m_Live;
        // The press the driver follows, 0 for none.
        private int m_PressToken;
        // The camera found for an unset one, and the frame it was found in.
        internal Camera foundView;
        internal int foundViewFrame = -1;

        // StateDisabled while the behaviour is disabled or its object
        // inactive, else StatePressed while a touch presses it, else
        // StateNormal.
        public int state
        {
            get
            {
                if (!m_Live)
                    return StateDisabled;
                return m_PressToken != 0 ? StatePressed : StateNormal;
            }
        }

        // Runs after the handlers added before it. Refused: null
        // (ArgumentNullException).
        public void AddInputDelegate(GuiInputHandler handler)
        {
            if (handler == null)
                throw new ArgumentNullException("handler");
            m_Handlers.Add(handler);
        }

        // The control's own processing of a record, whoever made it: the
        // delegates in order, then for GuiInputCode.Release the use. The
        // press state is the driver's and stays as it is. A throwing delegate
        // is logged and the others still run. Refused: null
        // (ArgumentNullException), with nothing run.
        public void ProcessInput(GuiInput input)
        {
            if (input == null)
                throw new ArgumentNullException("input");
            RunHandlers(input);
            if (input.code == GuiInputCode.Release)
                Use();
        }

        // Back to StateNormal: the press is forgotten, without an event, and
        // the rest of its touch is ignored.
        public void ResetState()
        {
            m_PressToken = 0;
        }

        // The delegates alone, as a list hears its items' records.
        internal void RunHandlers(GuiInput input)
        {
            // Delegates added while these run get the next record.
            int count = m_Handlers.Count;
            for (int i = 0; i < count; ++i)
            {
                try
                {
                    m_Handlers[i](input);
                }
                catch (Exception exception)
                {
                    Debug.LogError(exception);
                }
            }
        }

        internal bool live
        {
            get { return m_Live; }
        }

        // The camera the control's touches are seen through.
        internal Camera view
        {
            get { return GuiInputDriver.ViewOf(this); }
        }

        // Where the ray of the control's camera through a screen point meets
        // the plane z = 0 of the space, in that space's coordinates (world
        // ones for none); false without a camera or with the plane edge-on.
        internal bool PointIn(Transform space, Vector3 screenPoint, out Vector3 point)
        {
            point = Vector3.zero;
            Camera seen = view;
            if (seen == null)
                return false;
            Ray ray = seen.ScreenPointToRay(screenPoint);
            Vector3 origin = ray.origin;
            Vector3 direction = ray.direction;
            if (space != null)
            {
                // Two points, so the space's scale applies to the direction too.
                Vector3 ahead = space.InverseTransformPoint(origin + direction);
                origin = space.InverseTransformPoint(origin);
                direction = ahead - origin;
            }
            if (Math.Abs(direction.z) < 1e-6f)
                return false;
            float along = -origin.z / direction.z;
            point = origin + direction * along;
            return true;
        }

        internal int pressToken
        {
            get { return m_PressToken; }
            set { m_PressToken = value; }
        }

        protected virtual void OnEnable()
        {
            m_Live = true;
            GuiInputDriver.Add(this);
        }

        // A press survives until the driver's next pass, which ends it unless
        // the control is back by then (as a kept object is after a level
        // load).
        protected virtual void OnDisable()
        {
            m_Live = false;
            GuiInputDriver.Remove(this);
        }

        private void Use()
        {
            if (clickSound != null)
                clickSound.Play();
            if (scriptTarget != null && !string.IsNullOrEmpty(methodName))
                m_Call.Invoke(scriptTarget, methodName, this);
        }
    }
}
