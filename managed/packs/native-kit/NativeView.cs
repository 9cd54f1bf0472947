using System.Collections.Generic;
using System.Collections.ObjectModel;
using OrrexEngine;

namespace OrrexNativeKit
{
    // A system view in the view tree of the key window, in points. Nothing
    // is drawn.
    public class NativeView
    {
        private readonly List<NativeView> m_Subviews = new List<NativeView>();
        private NativeView m_Superview;

        public NativeView(Rect frame)
        {
            this.frame = frame;
        }

        public Rect frame { get; set; }

        // The view's own space: its size from the origin.
        public Rect bounds
        {
            get { return new Rect(0f, 0f, frame.width, frame.height); }
        }

        public bool hidden { get; set; }

        public NativeView superview
        {
            get { return m_Superview; }
        }

        public ReadOnlyCollection<NativeView> subviews
        {
            get { return m_Subviews.AsReadOnly(); }
        }

        // On top of the others; taken from its old superview first. A view
        // cannot hold itself or one of its superviews.
        public void AddSubview(NativeView view)
        {
            if (view == null)
                return;
            for (NativeView above = this; above != null; above = above.m_Superview)
            {
                if (above == view)
                {
                    Debug.LogError("NativeView.AddSubview: a view cannot be added inside itself");
                    return;
                }
            }
            view.RemoveFromSuperview();
            m_Subviews.Add(view);
            view.m_Superview = this;
        }

        public void RemoveFromSuperview()
        {
            if (m_Superview == null)
                return;
            m_Superview.m_Subviews.Remove(this);
            m_Superview = null;
        }
    }
}
