using System;
using System.Collections.Generic;
using OrrexEngine;

namespace OrrexNativeKit
{
    // The system's alerts and photo picker. Buttons are numbered 0 for the
    // cancel button, then 1, 2, ... for the others in order. Handlers get
    // null as the sender.
    public static class Dialogs
    {
        public static event EventHandler<DialogEventArgs> alertDismissed;
        public static event EventHandler<DialogEventArgs> mediaPicked;
        public static event EventHandler<DialogEventArgs> pickerCancelled;

        public static void ShowAlert(string title, string message, string cancel, string[] others)
        {
            if (!NativeDevice.isDevice)
            {
                Debug.LogWarning("Dialogs.ShowAlert: not running on the device; nothing shown");
                return;
            }
            List<object> titles = new List<object>();
            if (others != null)
            {
                foreach (string other in others)
                {
                    if (other != null)
                        titles.Add(other);
                }
            }
            KitReceiver.Ensure();
            NativeCalls.OrrexNativeKitShowAlert(title, message, cancel, Json.Write(titles), "dialogs");
        }

        // The picker over the saved photos album; options are not used.
        public static void OpenPhotoPicker(object options)
        {
            if (!NativeDevice.isDevice)
            {
                Debug.LogWarning("Dialogs.OpenPhotoPicker: not running on the device; nothing shown");
                return;
            }
            KitReceiver.Ensure();
            NativeCalls.OrrexNativeKitPromptForPhoto(1f, NativeKit.SavedPhotosAlbum, NativeKit.photoFolder, "dialogs");
        }

        internal static bool Receive(string name, Dictionary<string, object> message)
        {
            switch (name)
            {
            case "alertDismissed":
                Raise(alertDismissed, new DialogEventArgs(KitReceiver.Field(message, "button"), null));
                return true;
            case "photoChosen":
                Raise(mediaPicked, new DialogEventArgs(null, KitReceiver.Field(message, "path")));
                return true;
            case "pickerCancelled":
                Raise(pickerCancelled, new DialogEventArgs(null, null));
                return true;
            case "pickerShown":
            case "pickerHidden":
            case "imageSized":
                return true;
            default:
                return false;
            }
        }

        private static void Raise(EventHandler<DialogEventArgs> handler, DialogEventArgs arguments)
        {
            if (handler != null)
                handler(null, arguments);
        }
    }
}
