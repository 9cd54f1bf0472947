using System;

namespace OrrexEngine
{
    // A text attached to a member: the given string, or an enumeration
    // value's name.
    public sealed class LabelAttribute : Attribute
    {
        private readonly string text;

        public LabelAttribute(Enum value)
        {
            text = value.ToString();
        }

        public LabelAttribute(string text)
        {
            this.text = text;
        }

        public override string ToString()
        {
            return text;
        }
    }
}
