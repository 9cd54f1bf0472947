using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using OrrexEngine;

namespace OrrexNativeKit
{
    // The alert, mail and photo plug-in. Off the device (NativeDevice.isDevice
    // false) its native calls log a warning and do nothing. Events are raised
    // in the frame the plug-in message queue delivers their result.
    public static class NativeKit
    {
        // The picker source the game asks for: the saved photos album.
        public const int SavedPhotosAlbum = 2;
        public const string PickedFileName = "picked.png";

        public static event Action pickerShown;
        public static event Action pickerHidden;
        public static event Action pickerCancelled;
        // Before pickerCancelled when the picked file could not be read: why.
        public static event Action<string> photoRefused;
        public static event Action<string> photoChosen;
        // The picked copy's size in pixels and its path.
        public static event Action<long, long, string> imageSized;
        // The composer's result when the user closes it: "cancelled", or
        // "failed" for Send, since no mail leaves this machine.
        public static event Action<string> mailClosed;

        // Where picked photos are copied: Photos under the persistent data folder.
        public static string photoFolder
        {
            get { return Path.Combine(Application.persistentDataPath, "Photos"); }
        }

        public static bool IsMailAvailable()
        {
            return NativeDevice.isDevice && NativeCalls.OrrexNativeKitIsMailAvailable() != 0;
        }

        public static void ShowMailComposer(string to, string subject, string body, bool html)
        {
            if (!IsMailAvailable())
            {
                Debug.LogWarning("NativeKit.ShowMailComposer: mail is not available here; no composer shown");
                return;
            }
            KitReceiver.Ensure();
            NativeCalls.OrrexNativeKitShowMailComposer(to, subject, body, html ? 1 : 0);
        }

        public static void ShowAlert(string title, string message, string button)
        {
            if (!OnDevice("ShowAlert"))
                return;
            KitReceiver.Ensure();
            NativeCalls.OrrexNativeKitShowAlert(title, message, button, "[]", "kit");
        }

        // Shows the picker; the chosen picture is copied, scaled by
        // sizeFactor, as photoFolder/picked.png, replacing the last pick.
        public static void PromptForPhoto(float sizeFactor, int source)
        {
            if (!OnDevice("PromptForPhoto"))
                return;
            KitReceiver.Ensure();
            NativeCalls.OrrexNativeKitPromptForPhoto(sizeFactor, source, photoFolder, "kit");
        }

        // The file replaced by a PNG of width x height, written whole beside
        // it first; a missing or unreadable file is logged and left as it was.
        public static void ResizeImage(string path, int width, int height)
        {
            string reason;
            string full = KitPaths.Resolve(path, out reason);
            if (full == null)
            {
                Debug.LogError("NativeKit.ResizeImage: " + path + ": " + reason);
                return;
            }
            if (!OnDevice("ResizeImage"))
                return;
            if (!File.Exists(full))
            {
                Debug.LogError("NativeKit.ResizeImage: " + full + ": no such file; nothing written");
                return;
            }
            NativeCalls.OrrexNativeKitResizeImage(full, width, height);
        }

        // Start as a coroutine: a frame later the file is read into a new
        // texture for loaded, or failed gets a message naming the path and
        // the reason.
        public static IEnumerator LoadTexture(string path, Action<Texture2D> loaded, Action<string> failed)
        {
            yield return null;
            string reason;
            string full = KitPaths.Resolve(path, out reason);
            byte[] bytes = null;
            if (full != null)
            {
                try
                {
                    bytes = File.ReadAllBytes(full);
                }
                catch (Exception e)
                {
                    reason = e is FileNotFoundException || e is DirectoryNotFoundException ? "no such file" : e.Message;
                }
            }
            Texture2D texture = null;
            if (bytes != null)
            {
                texture = new Texture2D(2, 2);
                if (!texture.LoadImage(bytes))
                {
                    OrrexEngine.Object.Destroy(texture);
                    texture = null;
                    reason = "not a PNG or JPEG picture";
                }
            }
            if (texture != null)
            {
                if (loaded != null)
                    loaded(texture);
            }
            else if (failed != null)
                failed("LoadTexture " + path + ": " + reason);
        }

        private static bool OnDevice(string call)
        {
            if (NativeDevice.isDevice)
                return true;
            Debug.LogWarning("NativeKit." + call + ": not running on the device; nothing shown");
            return false;
        }

        internal static bool Receive(string name, Dictionary<string, object> message)
        {
            switch (name)
            {
            case "pickerShown":
                Raise(pickerShown);
                return true;
            case "pickerHidden":
                Raise(pickerHidden);
                return true;
            case "pickerCancelled":
                string refused = KitReceiver.Field(message, "refused");
                if (refused != null && photoRefused != null)
                    photoRefused(refused);
                Raise(pickerCancelled);
                return true;
            case "photoChosen":
                if (photoChosen != null)
                    photoChosen(KitReceiver.Field(message, "path"));
                return true;
            case "imageSized":
                if (imageSized != null)
                    imageSized(KitReceiver.Number(message, "width"), KitReceiver.Number(message, "height"),
                               KitReceiver.Field(message, "path"));
                return true;
            case "mailClosed":
                if (mailClosed != null)
                    mailClosed(KitReceiver.Field(message, "result"));
                return true;
            case "alertDismissed":
                return true;
            default:
                return false;
            }
        }

        private static void Raise(Action handler)
        {
            if (handler != null)
                handler();
        }
    }
}
