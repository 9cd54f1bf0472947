using System;

namespace OrrexEngine
{
    // Stores a non-public field of a script or serializable class with the
    // public ones. Attributes derived from it count as well.
    [AttributeUsage(AttributeTargets.Field, Inherited = true)]
    public class SerializeField : Attribute
    {
    }

    // Stores every non-public field a class declares itself; neither its
    // base classes nor the classes derived from it are affected.
    [AttributeUsage(AttributeTargets.Class, Inherited = false)]
    public class SerializePrivateVariables : Attribute
    {
    }
}
