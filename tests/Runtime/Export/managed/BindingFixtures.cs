using System;
using System.Runtime.CompilerServices;
using OrrexEngine;

// Managed halves of the binding tests; their internal calls are the tests'
// own fixtures, registered by the test executable.
namespace OrrexBindingTests
{
    public static class Raises
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Raise(int kind, string message);

        // "Full.Type.Name|HRESULT|message" of what Raise threw.
        public static string Catch(int kind, string message)
        {
            try
            {
                Raise(kind, message);
                return "returned";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + "|" + e.HResult.ToString("X8") + "|" + e.Message;
            }
        }

        public static string Repeat(int kind, string message, int count)
        {
            string last = "";
            for (int i = 0; i < count; i++)
                last = Catch(kind, message);
            return last;
        }
    }

    public struct IntPair
    {
        public int a;
        public int b;
    }

    // Stands for a plain native record.
    public class Record
    {
        public IntPtr record;
    }

    public static class Records
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Payload(Record record);

        public static string Catch(Record record)
        {
            try
            {
                return Payload(record).ToString();
            }
            catch (NullReferenceException e)
            {
                return "NullReferenceException|" + e.Message;
            }
        }
    }

    public static class Names
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Exact();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int WrongCase();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int WrongClass();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Twice();

        public static string Call(int which)
        {
            try
            {
                switch (which)
                {
                    case 0: return Exact().ToString();
                    case 1: return WrongCase().ToString();
                    case 2: return WrongClass().ToString();
                    default: return Twice().ToString();
                }
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }
    }

    public static class EndToEnd
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern OrrexEngine.Object FindObject(int instanceID);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void DestroyNative(OrrexEngine.Object target);

        private static OrrexEngine.Object CreateTestObject(string name)
        {
            return new OrrexEngine.GameObject(name);
        }

        // "ok", or what went wrong.
        public static string Run()
        {
            OrrexEngine.Object created = CreateTestObject("Hero");
            if (created == null)
                return "no object";
            OrrexEngine.Object found = FindObject(created.GetInstanceID());
            if (!ReferenceEquals(created, found))
                return "a second wrapper";
            if (created.name != "Hero")
                return "name " + created.name;
            created.name = "Renamed \u00e9";
            if (found.name != "Renamed \u00e9")
                return "renamed to " + found.name;

            DestroyNative(created);
            if (created != null || !(created == null) || created)
                return "a destroyed object compares unequal to null";
            try
            {
                string name = created.name;
                return "no exception, name " + name;
            }
            catch (NullReferenceException e)
            {
                return e.Message.Length == 0 ? "ok" : "message '" + e.Message + "'";
            }
        }

        public static void ThrowFromScript()
        {
            throw new InvalidOperationException("script failure"); // throw-site: EndToEnd.ThrowFromScript
        }
    }
}

namespace OrrexBindingTests
{
    // Struct results of internal calls read as a script reads them: through a
    // managed caller, not by invoking the internal call itself.
    public static class RandomDraws
    {
        public static Vector2 InsideUnitCircle() { return OrrexEngine.Random.insideUnitCircle; }
        public static Vector3 OnUnitSphere() { return OrrexEngine.Random.onUnitSphere; }
        public static Vector3 InsideUnitSphere() { return OrrexEngine.Random.insideUnitSphere; }
        public static Quaternion Rotation() { return OrrexEngine.Random.rotation; }
    }
}
