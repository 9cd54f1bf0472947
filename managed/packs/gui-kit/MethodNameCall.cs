using System;
using System.Collections;
using System.Reflection;
using OrrexEngine;

namespace OrrexGuiKit
{
    // A control's call of its target's method by name: one behaviour, one
    // direct call, not a message to the object. The method is looked up once
    // per target class and name, then kept.
    internal sealed class MethodNameCall
    {
        private const BindingFlags kDeclaredInstance =
            BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;

        private Type m_Type;
        private string m_Name;
        private MethodInfo m_Method;

        // A missing method and a throwing one are logged; nothing is raised.
        internal void Invoke(MonoBehaviour target, string name, GuiControl control)
        {
            Type type = target.GetType();
            if (type != m_Type || name != m_Name)
            {
                m_Type = type;
                m_Name = name;
                m_Method = Find(type, name);
            }
            if (m_Method == null)
            {
                Debug.LogError("GuiControl on \"" + control.gameObject.name + "\": the script target " + type.FullName +
                               " on \"" + target.gameObject.name + "\" has no method \"" + name +
                               "\" without parameters", control);
                return;
            }
            object result;
            try
            {
                result = m_Method.Invoke(target, null);
            }
            catch (Exception exception)
            {
                TargetInvocationException thrown = exception as TargetInvocationException;
                Debug.LogError(thrown != null && thrown.InnerException != null ? thrown.InnerException : exception);
                return;
            }
            IEnumerator routine = result as IEnumerator;
            if (routine != null)
                target.StartCoroutine(routine);
        }

        // The class's own method first, then its bases' (private ones too).
        private static MethodInfo Find(Type type, string name)
        {
            for (Type at = type; at != null && at != typeof(MonoBehaviour); at = at.BaseType)
            {
                MethodInfo method = at.GetMethod(name, kDeclaredInstance, null, Type.EmptyTypes, null);
                if (method != null)
                    return method.ContainsGenericParameters ? null : method;
            }
            return null;
        }
    }
}
