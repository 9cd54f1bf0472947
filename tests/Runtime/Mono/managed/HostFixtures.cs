using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using OrrexEngine;

// Managed halves of the scripting host's native tests.
namespace OrrexHostTests
{
    public class BaseArgument
    {
    }

    public class DerivedArgument : BaseArgument
    {
    }

    public struct Pair
    {
        public int a;
        public int b;
    }

    // Targets of MonoManager::CallMethodWithArgument. Each reports what it got
    // and whether reflection (SetupCoroutine) delivered it.
    public class CallTargets
    {
        private static string Via()
        {
            return new StackTrace().ToString().Contains("SetupCoroutine") ? " via reflection" : " direct";
        }

        public string NoParameters() { return "none" + Via(); }
        public string TakesFloat(float value) { return "float " + value + Via(); }
        public string TakesInt(int value) { return "int " + value + Via(); }
        public string TakesBool(bool value) { return "bool " + value + Via(); }
        public string TakesString(string value) { return "string " + value + Via(); }
        public string TakesObject(object value) { return "object " + value.GetType().Name + Via(); }
        public string TakesBase(BaseArgument value) { return "base " + value.GetType().Name + Via(); }
        public string TakesPair(Pair value) { return "pair " + (value.a + value.b) + Via(); }
        public string TakesTwo(int a, int b) { return "two"; }
        public static string StaticTakesFloat(float value) { return "static float " + value + Via(); }

        public void Throws()
        {
            throw new InvalidOperationException("thrown by script"); // throw-site: CallTargets.Throws
        }

        public static Pair MakePair(int a, int b)
        {
            Pair pair;
            pair.a = a;
            pair.b = b;
            return pair;
        }
    }

    public class Script : MonoBehaviour
    {
    }

    public class ThrowingConstructor
    {
        public static int constructed;

        public ThrowingConstructor()
        {
            constructed++;
            throw new ArgumentException("constructor failed");
        }
    }

    // Declares no parameterless constructor; its base does.
    public class DerivedWithArgumentConstructor : ThrowingConstructor
    {
        public DerivedWithArgumentConstructor(int unused)
        {
        }
    }

    public static class Exceptions
    {
        public static void ThrowNested()
        {
            try
            {
                ThrowInner();
            }
            catch (Exception inner)
            {
                throw new InvalidOperationException("outer", inner); // throw-site: Exceptions.ThrowNested
            }
        }

        // Kept out of line so that its frame, and its line, stay in the trace.
        [MethodImpl(MethodImplOptions.NoInlining)]
        private static void ThrowInner()
        {
            throw new ArgumentException("inner");
        }

        public static Exception MakeBlank()
        {
            try
            {
                throw new InvalidOperationException("   "); // throw-site: Exceptions.MakeBlank
            }
            catch (Exception e)
            {
                return e;
            }
        }
    }

    // Stands for a plain native record: its first field is the record's address.
    public class RecordWrapper
    {
        public IntPtr record;
        public int constructed;

        public RecordWrapper()
        {
            constructed = 1;
        }
    }

    public class MarkedAttribute : Attribute
    {
    }

    public static class Values
    {
        [Marked]
        public static void Marked() { }

        public static int Add(int a, int b) { return a + b; }
        public static List<int> MakeList() { return new List<int>(); }
        public static Dictionary<int, int> MakeDictionary() { return new Dictionary<int, int>(); }
        public static string Echo(string text) { return text; }
        public static int Length(string text) { return text.Length; }
        public static void Nothing() { }
    }

    // Imports from "__Internal" (StaticSymbolsTests): one the test registers
    // by name only, one the C library exports, one found nowhere.
    public static class InternalImports
    {
        [DllImport("__Internal")]
        private static extern int OrrexHostTestsTableOnly(int value);

        [DllImport("__Internal")]
        private static extern int abs(int value);

        [DllImport("__Internal")]
        private static extern int OrrexHostTestsNowhere();

        public static int TableOnly(int value) { return OrrexHostTestsTableOnly(value); }
        public static int Absolute(int value) { return abs(value); }

        public static string Nowhere()
        {
            try
            {
                return "returned " + OrrexHostTestsNowhere();
            }
            catch (EntryPointNotFoundException)
            {
                return "EntryPointNotFoundException";
            }
        }
    }
}
