using System;

namespace OrrexNativeKit
{
    // What a dialog event carries: the chosen button's title (alertDismissed)
    // or the picked photo's path, its text form (mediaPicked); null otherwise.
    public sealed class DialogEventArgs : EventArgs
    {
        public readonly string button;
        public readonly object image;

        public DialogEventArgs(string button, object image)
        {
            this.button = button;
            this.image = image;
        }
    }
}
