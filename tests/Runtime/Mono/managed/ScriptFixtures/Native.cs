using System.Collections;
using System.Runtime.CompilerServices;
using OrrexEngine;

namespace ScriptFixtures
{
    // What the fixture scripts need of the engine beyond the bound API; the
    // native tests bind these over the engine functions they exercise.
    public static class Native
    {
        // Appends an entry to the test's trace.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Trace(string entry);

        // Runs the test's hook with the behaviour, if the test set one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Hook(MonoBehaviour behaviour);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject GameObjectOf(Component component);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object target, float delay);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Coroutine StartCoroutine(MonoBehaviour behaviour, string methodName, object value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Coroutine StartCoroutineAuto(MonoBehaviour behaviour, IEnumerator routine);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopCoroutine(MonoBehaviour behaviour, string methodName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopAllCoroutines(MonoBehaviour behaviour);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InvokeRepeating(MonoBehaviour behaviour, string methodName, float time, float repeatRate);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LookUpTag(string tag);

        // The operation the test made pending, as a managed AsyncOperation.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation PendingOperation();
    }
}
