using System;
using System.Reflection;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class SetupCoroutineTests
    {
        private class Target
        {
            public string calls = "";
            private string NoArguments() { calls += "none;"; return "none"; }
            private string OneArgument(float value) { calls += "one;"; return "one " + value; }
            private static string Static(string text) { return "static " + text; }
        }

        private static object Invoke(string method, params object[] arguments)
        {
            Type setup = typeof(OrrexEngine.Object).Assembly.GetType("OrrexEngine.SetupCoroutine");
            try
            {
                return setup.GetMethod(method, BindingFlags.Public | BindingFlags.Static).Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        [Test]
        public static void InvokeMemberPassesNoArrayForNullAndOneArgumentOtherwise()
        {
            Target target = new Target();
            Assert.AreEqual("none", Invoke("InvokeMember", target, "NoArguments", null));
            // An int for a float parameter: reflection converts it.
            Assert.AreEqual("one 3", Invoke("InvokeMember", target, "OneArgument", 3));
            Assert.Throws<MissingMethodException>(delegate { Invoke("InvokeMember", target, "NoArguments", 1); });
            Assert.Throws<MissingMethodException>(delegate { Invoke("InvokeMember", target, "OneArgument", null); });
            Assert.AreEqual("none;one;", target.calls);
        }

        [Test]
        public static void InvokeStaticCallsOnTheType()
        {
            Assert.AreEqual("static x", Invoke("InvokeStatic", typeof(Target), "Static", "x"));
            Assert.Throws<MissingMethodException>(delegate { Invoke("InvokeStatic", typeof(Target), "NoArguments", null); });
        }
    }
}
