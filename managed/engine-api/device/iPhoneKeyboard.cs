using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    public enum iPhoneKeyboardType
    {
        Default = 0,
        ASCIICapable = 1,
        NumbersAndPunctuation = 2,
        URL = 3,
        NumberPad = 4,
        PhonePad = 5,
        NamePhonePad = 6,
        EmailAddress = 7,
    }

    // What the constructor hands the native keyboard: the type and the flags
    // as unsigned numbers, each flag 0 or 1.
    [StructLayout(LayoutKind.Sequential)]
    internal struct iPhoneKeyboard_InternalConstructorHelperArguments
    {
        public string text;
        public string textPlaceholder;
        public uint keyboardType;
        public uint autocorrection;
        public uint multiline;
        public uint secure;
        public uint alert;
    }

    // The older face of TouchScreenKeyboard. Text, active and done are this
    // object's; visibility, area, hide-input and the rotation flags are the
    // one keyboard's. Once the object is finalised its text reads "".
    public sealed partial class iPhoneKeyboard
    {
        [NonSerialized]
        internal IntPtr m_Ptr;

        public iPhoneKeyboard(string text, iPhoneKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
                    bool alert, string textPlaceholder)
        {
            iPhoneKeyboard_InternalConstructorHelperArguments arguments = new iPhoneKeyboard_InternalConstructorHelperArguments();
            arguments.text = text;
            arguments.textPlaceholder = textPlaceholder;
            arguments.keyboardType = Convert.ToUInt32(keyboardType);
            arguments.autocorrection = Convert.ToUInt32(autocorrection);
            arguments.multiline = Convert.ToUInt32(multiline);
            arguments.secure = Convert.ToUInt32(secure);
            arguments.alert = Convert.ToUInt32(alert);
            iPhoneKeyboard_InternalConstructorHelper(ref arguments);
        }

        ~iPhoneKeyboard()
        {
            Destroy();
        }

        public static iPhoneKeyboard OpenKeyboard(string text, iPhoneKeyboardType keyboardType, bool autocorrection, bool multiline,
                                 bool secure, bool alert, string textPlaceholder)
        {
            return new iPhoneKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
        }

        public static iPhoneKeyboard OpenKeyboard(string text, iPhoneKeyboardType keyboardType, bool autocorrection, bool multiline,
                                 bool secure, bool alert)
        {
            return OpenKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, "");
        }

        public static iPhoneKeyboard OpenKeyboard(string text, iPhoneKeyboardType keyboardType, bool autocorrection, bool multiline,
                                 bool secure)
        {
            return OpenKeyboard(text, keyboardType, autocorrection, multiline, secure, false, "");
        }

        public static iPhoneKeyboard OpenKeyboard(string text, iPhoneKeyboardType keyboardType, bool autocorrection, bool multiline)
        {
            return OpenKeyboard(text, keyboardType, autocorrection, multiline, false, false, "");
        }

        public static iPhoneKeyboard OpenKeyboard(string text, iPhoneKeyboardType keyboardType, bool autocorrection)
        {
            return OpenKeyboard(text, keyboardType, autocorrection, false, false, false, "");
        }

        public static iPhoneKeyboard OpenKeyboard(string text, iPhoneKeyboardType keyboardType)
        {
            return OpenKeyboard(text, keyboardType, true, false, false, false, "");
        }

        public static iPhoneKeyboard OpenKeyboard(string text)
        {
            return OpenKeyboard(text, iPhoneKeyboardType.Default, true, false, false, false, "");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void iPhoneKeyboard_InternalConstructorHelper(ref iPhoneKeyboard_InternalConstructorHelperArguments arguments);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();
    }
}
