using System;

namespace OrrexEngine
{
    // Marks a script method that other peers may call through a network view.
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = true)]
    public sealed class RPC : Attribute
    {
    }
}
