using System;
using System.Collections.Generic;
using System.Reflection;
using System.Reflection.Emit;

namespace OrrexEngine
{
    // Runs an internal call for native code that would otherwise invoke it
    // through the runtime, whose invoke reads a struct result of 16 bytes or
    // less wrong; compiled managed code reads it right. The arguments come
    // boxed; a by-reference one is its box, which the call may fill. One
    // caller is made per call and kept.
    internal static class InternalCallInvoker
    {
        private static readonly Dictionary<MethodInfo, Func<object, object[], object>> s_Callers =
            new Dictionary<MethodInfo, Func<object, object[], object>>();

        internal static object Invoke(MethodInfo method, object self, object[] arguments)
        {
            Func<object, object[], object> caller;
            if (!s_Callers.TryGetValue(method, out caller))
            {
                caller = MakeCaller(method);
                s_Callers[method] = caller;
            }
            return caller(self, arguments);
        }

        private static Func<object, object[], object> MakeCaller(MethodInfo method)
        {
            DynamicMethod dynamic = new DynamicMethod("Call_" + method.Name, typeof(object),
                new Type[] { typeof(object), typeof(object[]) }, typeof(InternalCallInvoker).Module, true);
            ILGenerator il = dynamic.GetILGenerator();
            if (!method.IsStatic)
            {
                il.Emit(OpCodes.Ldarg_0);
                il.Emit(OpCodes.Castclass, method.DeclaringType);
            }
            ParameterInfo[] parameters = method.GetParameters();
            for (int i = 0; i < parameters.Length; ++i)
            {
                Type type = parameters[i].ParameterType;
                il.Emit(OpCodes.Ldarg_1);
                il.Emit(OpCodes.Ldc_I4, i);
                il.Emit(OpCodes.Ldelem_Ref);
                if (type.IsByRef)
                    il.Emit(OpCodes.Unbox, type.GetElementType());
                else if (type.IsValueType)
                    il.Emit(OpCodes.Unbox_Any, type);
                else
                    il.Emit(OpCodes.Castclass, type);
            }
            il.Emit(OpCodes.Call, method);
            if (method.ReturnType == typeof(void))
                il.Emit(OpCodes.Ldnull);
            else if (method.ReturnType.IsValueType)
                il.Emit(OpCodes.Box, method.ReturnType);
            il.Emit(OpCodes.Ret);
            return (Func<object, object[], object>)dynamic.CreateDelegate(typeof(Func<object, object[], object>));
        }
    }
}
