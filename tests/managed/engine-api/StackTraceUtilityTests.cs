using System;
using System.IO;
using System.Runtime.CompilerServices;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class StackTraceUtilityTests
    {
        private static string FirstLine(string text)
        {
            int end = text.IndexOf('\n');
            return end < 0 ? text : text.Substring(0, end);
        }

        private static Exception Caught(Action action)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                return e;
            }
            return null;
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        private static string TraceWithParameters(int count, string text)
        {
            return StackTraceUtility.ExtractStackTrace();
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        private static string TraceWithoutParameters()
        {
            return StackTraceUtility.ExtractStackTrace();
        }

        private static string ThisFile([CallerFilePath] string path = "")
        {
            return path;
        }

        [Test]
        public static void FramesNameTypeMethodParametersAndLocation()
        {
            string line = FirstLine(TraceWithParameters(1, "a"));
            string expected = "OrrexEngineTests.StackTraceUtilityTests:TraceWithParameters(Int32, String) (at " + ThisFile() + ":";
            Assert.IsTrue(line.StartsWith(expected) && line.EndsWith(")"), line);
            line = FirstLine(TraceWithoutParameters());
            Assert.IsTrue(line.StartsWith("OrrexEngineTests.StackTraceUtilityTests:TraceWithoutParameters() (at "), line);
        }

        // Records the trace of the log call that converts it to text.
        private class TracedMessage
        {
            public string trace;

            public override string ToString()
            {
                trace = StackTraceUtility.ExtractStackTrace();
                return "traced";
            }
        }

        [Test]
        public static void TheLogClassesFramesGetNoLocation()
        {
            TracedMessage message = new TracedMessage();
            Debug.Log(message);
            string[] lines = message.trace.Split('\n');
            Assert.IsTrue(lines[0].StartsWith("OrrexEngineTests.TracedMessage:ToString() (at "), lines[0]);
            Assert.AreEqual("OrrexEngine.Debug:Log(Object)", lines[1]);
            Assert.IsTrue(lines[2].StartsWith("OrrexEngineTests.StackTraceUtilityTests:TheLogClassesFramesGetNoLocation() (at "), lines[2]);
        }

        [Test]
        public static void PathsBelowTheProjectFolderAreRelative()
        {
            string folder = Path.GetDirectoryName(ThisFile()) + "/";
            StackTraceUtility.SetProjectFolder(folder);
            try
            {
                string line = FirstLine(TraceWithoutParameters());
                Assert.IsTrue(line.Contains(" (at StackTraceUtilityTests.cs:"), line);
                StackTraceUtility.SetProjectFolder("/somewhere/else/");
                line = FirstLine(TraceWithoutParameters());
                Assert.IsTrue(line.Contains(" (at " + ThisFile() + ":"), line);
            }
            finally
            {
                StackTraceUtility.SetProjectFolder("");
            }
        }

        [Test]
        public static void ExceptionsGiveTheirInnermostTextAndTrace()
        {
            Exception plain = Caught(delegate { throw new InvalidOperationException("boom"); });
            Assert.AreEqual("InvalidOperationException: boom", FirstLine(StackTraceUtility.ExtractStringFromException(plain)));

            Exception blank = Caught(delegate { throw new InvalidOperationException(" \t "); });
            Assert.AreEqual("InvalidOperationException", FirstLine(StackTraceUtility.ExtractStringFromException(blank)));

            Exception nested = Caught(delegate
            {
                try
                {
                    throw new ArgumentException("inner");
                }
                catch (Exception inner)
                {
                    throw new InvalidOperationException("outer", inner);
                }
            });
            string text = StackTraceUtility.ExtractStringFromException(nested);
            Assert.AreEqual("ArgumentException: inner", FirstLine(text));
            int rethrow = text.IndexOf("Rethrow as InvalidOperationException: outer\n");
            Assert.IsTrue(rethrow > 0, text);
            Assert.IsTrue(text.IndexOf("Rethrow as", rethrow + 1) < 0, "one rethrow line");

            Assert.Throws<ArgumentException>(delegate { StackTraceUtility.ExtractStringFromException(null); });
            Assert.Throws<ArgumentException>(delegate { StackTraceUtility.ExtractStringFromException("text"); });
        }

        [Test]
        public static void PostprocessingCleansRuntimeTraces()
        {
            string[,] cases =
            {
                {"  at A.B () [0x00001] in /x/A.cs:4 \n", "A.B () (at /x/A.cs:4)\n"},
                {"at A.B (System.Int32 i) [0x0002a] in C:\\p\\A.cs:12", "A.B (System.Int32 i) (at C:/p/A.cs:12)\n"},
                {"  at System.X () [0x0000b] in <3f2a9c0d>:0 ", "System.X ()\n"},
                {"at A.B ()\n\n  at (wrapper managed-to-native) C.D ()\n--- End of stack trace ---\nat E.F ()", "A.B ()\nE.F ()\n"},
            };
            for (int i = 0; i < cases.GetLength(0); i++)
                Assert.AreEqual(cases[i, 1], StackTraceUtility.PostprocessStacktrace(cases[i, 0], false));
            Assert.AreEqual("", StackTraceUtility.PostprocessStacktrace(null, false));
        }

        [Test]
        public static void StrippingDropsEngineFrames()
        {
            string trace = "System.A:B()\nSystem.C:D() (at x.cs:1)\nGame:Update() (at Game.cs:9)\n[Engine frame]\nOrrexEngine.SetupCoroutine:InvokeMember(Object)\nAfter:Engine()\n";
            Assert.AreEqual("System.C:D()\nGame:Update() (at Game.cs:9)\n", StackTraceUtility.PostprocessStacktrace(trace, true));
            Assert.AreEqual("System.A:B()\nSystem.C:D() (at x.cs:1)\nGame:Update() (at Game.cs:9)\n[Engine frame]\nOrrexEngine.SetupCoroutine:InvokeMember(Object)\nAfter:Engine()\n",
                StackTraceUtility.PostprocessStacktrace(trace, false));
        }
    }
}
