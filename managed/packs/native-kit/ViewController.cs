using System;
using OrrexEngine;

namespace OrrexNativeKit
{
    // Manages a view; presents others modally over its own, without drawing.
    public class ViewController
    {
        private NativeView m_View;

        public ViewController()
        {
        }

        internal ViewController(NativeView view)
        {
            m_View = view;
        }

        // Made on first use, the size of the root view.
        public NativeView view
        {
            get
            {
                if (m_View == null)
                {
                    Rect screen = NativeApplication.shared.keyWindow.rootViewController.view.bounds;
                    m_View = new NativeView(new Rect(0f, 0f, screen.width, screen.height));
                }
                return m_View;
            }
        }

        public ViewController presentedViewController { get; private set; }
        public ViewController presentingViewController { get; private set; }

        // One at a time: presenting while another is up is refused (logged).
        public void Present(ViewController controller, bool animated, Action completion)
        {
            if (controller == null)
                return;
            if (presentedViewController != null)
            {
                Debug.LogError("ViewController.Present: a view controller is already presented");
                return;
            }
            presentedViewController = controller;
            controller.presentingViewController = this;
            Presentation(controller, true);
            if (completion != null)
                completion();
        }

        // The controller this one presented or, with none, this one from its
        // presenter.
        public void Dismiss(bool animated, Action completion)
        {
            ViewController presenter = presentedViewController != null ? this : presentingViewController;
            if (presenter == null)
                return;
            ViewController presented = presenter.presentedViewController;
            presented.presentingViewController = null;
            presenter.presentedViewController = null;
            Presentation(presented, false);
            if (completion != null)
                completion();
        }

        // A store page is on screen only while presented.
        private static void Presentation(ViewController controller, bool presented)
        {
            ProductViewController page = controller as ProductViewController;
            if (page != null)
                page.OnPresentation(presented);
        }
    }
}
