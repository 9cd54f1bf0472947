using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineNavigationTests
{
    // The records as the engine writes them, and the wrappers of gone agents
    // and links.
    public class NavigationRecordTests
    {
        [Test]
        public static void TheHitsWordIsReadAsNotZeroAndWrittenAsOne()
        {
            IntPtr memory = Marshal.AllocHGlobal(36);
            try
            {
                Assert.AreEqual(36, Marshal.SizeOf(typeof(NavMeshHit)));
                NavMeshHit hit = new NavMeshHit();
                hit.hit = true;
                Marshal.StructureToPtr(hit, memory, false);
                Assert.AreEqual(1, Marshal.ReadInt32(memory, 32));
                Marshal.WriteInt32(memory, 32, 7);
                Assert.IsTrue(((NavMeshHit)Marshal.PtrToStructure(memory, typeof(NavMeshHit))).hit, "a word 7 reads true");
            }
            finally
            {
                Marshal.FreeHGlobal(memory);
            }
        }

        [Test]
        public static void TheLinkRecordReadsItsTenWords()
        {
            Assert.AreEqual(40, Marshal.SizeOf(typeof(OffMeshLinkData)));
            float[] ends = { 3.5f, 0f, 6f, 8.5f, 0.25f, 6f };
            IntPtr memory = Marshal.AllocHGlobal(40);
            try
            {
                Marshal.WriteInt32(memory, 0, 1);
                Marshal.WriteInt32(memory, 4, 3);
                Marshal.WriteInt32(memory, 8, 0);
                Marshal.WriteInt32(memory, 12, 2);
                Marshal.Copy(ends, 0, new IntPtr(memory.ToInt64() + 16), 6);
                OffMeshLinkData data = (OffMeshLinkData)Marshal.PtrToStructure(memory, typeof(OffMeshLinkData));
                Assert.IsTrue(data.valid, "valid");
                Assert.IsTrue(data.activated, "activated");
                Assert.AreEqual(OffMeshLinkType.LinkTypeJumpAcross, data.linkType);
                Assert.AreEqual(new Vector3(3.5f, 0f, 6f), data.startPos);
                Assert.AreEqual(new Vector3(8.5f, 0.25f, 6f), data.endPos);
                Assert.IsTrue(data.offMeshLink == null, "instance ID 0: no link component");
            }
            finally
            {
                Marshal.FreeHGlobal(memory);
            }
        }

        [Test]
        public static void TheComponentsAreFoundByTheirClasses()
        {
            GameObject go = new GameObject("Classes", typeof(NavMeshAgent), typeof(OffMeshLink));
            Assert.IsTrue(go.GetComponent(typeof(NavMeshAgent)) is NavMeshAgent, "NavMeshAgent");
            OffMeshLink link = (OffMeshLink)go.GetComponent(typeof(OffMeshLink));
            Assert.IsTrue(link != null, "OffMeshLink");
            // Not baked: it only stores its values.
            link.activated = false;
            link.costOverride = 2.5f;
            Assert.IsFalse(link.activated, "activated stored");
            Assert.AreEqual(2.5f, link.costOverride);
            Assert.IsFalse(link.occupied, "not occupied");
            OrrexEngine.Object.DestroyImmediate(go);
        }

        private static object[] Arguments(MethodInfo method)
        {
            ParameterInfo[] parameters = method.GetParameters();
            object[] arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; i++)
            {
                Type type = parameters[i].ParameterType;
                if (type.IsByRef)
                    type = type.GetElementType();
                if (type == typeof(NavMeshPath))
                    arguments[i] = new NavMeshPath();
                else if (type.IsValueType)
                    arguments[i] = Activator.CreateInstance(type);
            }
            return arguments;
        }

        [Test]
        public static void EveryMemberOfAGoneAgentOrLinkRaisesTheMissingObjectFailure()
        {
            GameObject go = new GameObject("Gone", typeof(NavMeshAgent), typeof(OffMeshLink));
            Dictionary<Type, OrrexEngine.Object> wrappers = new Dictionary<Type, OrrexEngine.Object>();
            wrappers[typeof(NavMeshAgent)] = go.GetComponent(typeof(NavMeshAgent));
            wrappers[typeof(OffMeshLink)] = go.GetComponent(typeof(OffMeshLink));
            OrrexEngine.Object.DestroyImmediate(go);
            List<string> wrong = new List<string>();
            int called = 0;
            BindingFlags flags = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            foreach (KeyValuePair<Type, OrrexEngine.Object> pair in wrappers)
            {
                foreach (MethodInfo method in pair.Key.GetMethods(flags))
                {
                    Exception raised = null;
                    try
                    {
                        method.Invoke(pair.Value, Arguments(method));
                    }
                    catch (TargetInvocationException e)
                    {
                        raised = e.InnerException;
                    }
                    called++;
                    if (!(raised is NullReferenceException) || raised.Message != "")
                        wrong.Add(pair.Key.Name + "." + method.Name +
                                  (raised == null ? " raised nothing" : " raised " + raised.GetType().Name + ": " + raised.Message));
                }
            }
            Assert.AreEqual("", String.Join("\n", wrong.ToArray()));
            Assert.IsTrue(called > 70, "every member was called (" + called + ")");

            // A null path is refused before the gone agent is looked at.
            MethodInfo copy = typeof(NavMeshAgent).GetMethod("CopyPathTo", flags);
            TargetInvocationException refused = Assert.Throws<TargetInvocationException>(
                () => copy.Invoke(wrappers[typeof(NavMeshAgent)], new object[] { null }));
            Assert.AreEqual("(null)", refused.InnerException.Message);
        }
    }
}
