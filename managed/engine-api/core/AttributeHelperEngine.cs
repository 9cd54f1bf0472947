using System;
using System.Collections;

namespace OrrexEngine
{
    // Reads a script class's attributes for the scripting host, which finds
    // these methods by name at start-up.
    internal class AttributeHelperEngine
    {
        // The types a script class requires, or null. A class right below
        // MonoBehaviour with a single attribute gets that attribute's three
        // types, nulls included; deeper classes get the non-null types, most
        // derived class first.
        public static Type[] GetRequiredComponents(Type klass)
        {
            ArrayList required = null;
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                object[] attributes = klass.GetCustomAttributes(typeof(RequireComponent), false);
                Type baseType = klass.BaseType;
                foreach (RequireComponent attribute in attributes)
                {
                    if (required == null && attributes.Length == 1 && baseType == typeof(MonoBehaviour))
                        return new Type[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 };
                    if (required == null)
                        required = new ArrayList();
                    if (attribute.m_Type0 != null)
                        required.Add(attribute.m_Type0);
                    if (attribute.m_Type1 != null)
                        required.Add(attribute.m_Type1);
                    if (attribute.m_Type2 != null)
                        required.Add(attribute.m_Type2);
                }
                klass = baseType;
            }
            if (required == null)
                return null;
            return (Type[])required.ToArray(typeof(Type));
        }

        // True when the class or a base below MonoBehaviour carries
        // ExecuteInEditMode itself.
        public static bool CheckIsEditorScript(Type klass)
        {
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                if (klass.GetCustomAttributes(typeof(ExecuteInEditMode), false).Length != 0)
                    return true;
                klass = klass.BaseType;
            }
            return false;
        }
    }
}
