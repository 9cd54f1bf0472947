using System;
using System.Collections.Generic;
using OrrexEngine;

namespace OrrexNativeKit
{
    // Closing the store page reaches the delegate's DidFinish.
    public class ProductViewDelegate
    {
        public virtual void DidFinish(ProductViewController controller)
        {
        }
    }

    // The store's page of one item, by the id under the key "id". The page is
    // on screen while presented; the user closing it reaches the delegate,
    // which dismisses it. It can be presented again, with or without a new
    // load.
    public class ProductViewController : ViewController
    {
        // Every controller that has loaded or been presented, by its tag, for
        // the messages of its page; they live for the run, as views do.
        private static readonly Dictionary<int, ProductViewController> s_Loading =
            new Dictionary<int, ProductViewController>();
        private static int s_NextTag;

        private int m_Tag = -1;
        private Action<bool, string> m_Completion;

        public ProductViewDelegate productDelegate { get; set; }

        // completion gets (true, null) once the page has loaded, or (false,
        // the reason), in a later frame.
        public void LoadProduct(Dictionary<object, object> parameters, Action<bool, string> completion)
        {
            object id = null;
            if (parameters == null || !parameters.TryGetValue("id", out id) || !(id is int || id is long))
            {
                Debug.LogError("ProductViewController.LoadProduct: the parameters need the item id under \"id\"");
                return;
            }
            if (!NativeDevice.isDevice)
            {
                Debug.LogWarning("ProductViewController.LoadProduct: not running on the device; nothing loaded");
                return;
            }
            m_Completion = completion;
            KitReceiver.Ensure();
            NativeCalls.OrrexNativeKitLoadProduct(Convert.ToInt64(id), Tag());
        }

        private int Tag()
        {
            if (m_Tag < 0)
            {
                m_Tag = ++s_NextTag;
                s_Loading[m_Tag] = this;
            }
            return m_Tag;
        }

        // Called by the presenting controller.
        internal void OnPresentation(bool presented)
        {
            if (!NativeDevice.isDevice)
                return;
            KitReceiver.Ensure();
            NativeCalls.OrrexNativeKitShowProduct(Tag(), presented ? 1 : 0);
        }

        internal static bool Receive(string name, Dictionary<string, object> message)
        {
            if (name != "productLoaded" && name != "productFinished")
                return false;
            ProductViewController controller;
            if (!s_Loading.TryGetValue((int)KitReceiver.Number(message, "tag"), out controller))
                return true;
            if (name == "productLoaded")
            {
                object loaded;
                message.TryGetValue("loaded", out loaded);
                Action<bool, string> completion = controller.m_Completion;
                if (completion != null)
                    completion(loaded is bool && (bool)loaded, KitReceiver.Field(message, "error"));
            }
            else
            {
                if (controller.productDelegate != null)
                    controller.productDelegate.DidFinish(controller);
            }
            return true;
        }
    }
}
