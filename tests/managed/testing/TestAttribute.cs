using System;

namespace OrrexTesting
{
    // Marks a method the managed test runner runs: public or not, static or
    // instance (the class then needs a parameterless constructor), no
    // parameters. A test fails when it throws.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class TestAttribute : Attribute
    {
    }
}
