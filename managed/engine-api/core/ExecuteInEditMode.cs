using System;

namespace OrrexEngine
{
    // Marks a script that also runs outside play mode.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class ExecuteInEditMode : Attribute
    {
    }
}
