using System;

namespace OrrexEngine
{
    // Marks a field that is stored like any other but not shown for editing.
    // The engine looks the class up by name when the runtime starts.
    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = false)]
    public sealed class HideInInspector : Attribute
    {
    }
}
