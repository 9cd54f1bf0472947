using System.Collections.Generic;
using System.Collections.ObjectModel;
using OrrexEngine;

namespace OrrexNativeKit
{
    // A system view in the tree of the key window (the root view controller's
    // view and the views added to it), in points. Nothing is drawn. The views
    // a script makes live as long as the run. Off the device a view is inert:
    // it answers empty values and changes nothing.
    public class NativeView
    {
        private const int PlainKind = 0;
        internal const int WebKind = 1;
        private static readonly Dictionary<int, NativeView> s_Views = new Dictionary<int, NativeView>();

        internal readonly int handle;

        public NativeView(Rect frame) : this(PlainKind, frame)
        {
        }

        internal NativeView(int kind, Rect frame)
        {
            if (!NativeDevice.isDevice)
            {
                Debug.LogWarning("NativeView: not running on the device; the view does nothing");
                return;
            }
            handle = NativeCalls.OrrexNativeKitCreateView(kind, frame.x, frame.y, frame.width, frame.height);
            s_Views[handle] = this;
        }

        private NativeView(int handle)
        {
            this.handle = handle;
            if (handle != 0)
                s_Views[handle] = this;
        }

        // The wrapper of a native view; null for none.
        internal static NativeView FromHandle(int handle)
        {
            if (handle == 0)
                return null;
            NativeView view;
            return s_Views.TryGetValue(handle, out view) ? view : new NativeView(handle);
        }

        // The root view controller's view: handle 0 off the device.
        internal static NativeView Root()
        {
            return NativeDevice.isDevice ? FromHandle(NativeCalls.OrrexNativeKitRootView()) : new NativeView(0);
        }

        private Rect GetRect(int which)
        {
            float[] rect = new float[4];
            if (handle == 0 || NativeCalls.OrrexNativeKitGetViewRect(handle, which, rect) == 0)
                return new Rect(0f, 0f, 0f, 0f);
            return new Rect(rect[0], rect[1], rect[2], rect[3]);
        }

        public Rect frame
        {
            get { return GetRect(0); }
            set
            {
                if (handle != 0)
                    NativeCalls.OrrexNativeKitSetViewFrame(handle, value.x, value.y, value.width, value.height);
            }
        }

        // The view's own space: its size from the origin.
        public Rect bounds
        {
            get { return GetRect(1); }
        }

        public bool hidden
        {
            get { return handle != 0 && NativeCalls.OrrexNativeKitGetHidden(handle) != 0; }
            set
            {
                if (handle != 0)
                    NativeCalls.OrrexNativeKitSetHidden(handle, value ? 1 : 0);
            }
        }

        public NativeView superview
        {
            get { return handle != 0 ? FromHandle(NativeCalls.OrrexNativeKitGetSuperview(handle)) : null; }
        }

        // Back to front, as they are now.
        public ReadOnlyCollection<NativeView> subviews
        {
            get
            {
                List<NativeView> views = new List<NativeView>();
                int count = handle != 0 ? NativeCalls.OrrexNativeKitGetSubviewCount(handle) : 0;
                for (int i = 0; i < count; ++i)
                {
                    NativeView view = FromHandle(NativeCalls.OrrexNativeKitGetSubview(handle, i));
                    if (view != null)
                        views.Add(view);
                }
                return views.AsReadOnly();
            }
        }

        // On top of the others, taken from its old superview first; a view
        // cannot hold itself or one of its superviews (logged).
        public void AddSubview(NativeView view)
        {
            if (view != null && handle != 0 && view.handle != 0)
                NativeCalls.OrrexNativeKitAddSubview(handle, view.handle);
        }

        public void RemoveFromSuperview()
        {
            if (handle != 0)
                NativeCalls.OrrexNativeKitRemoveFromSuperview(handle);
        }
    }
}
