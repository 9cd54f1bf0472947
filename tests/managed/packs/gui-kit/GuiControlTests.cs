using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GuiKitTests
{
    // A control's own processing of records made by scripts: the delegate
    // chain, forwarding, the use's method call and the refusals. They play
    // no frames beyond the first two, so they run before the touches' frames.
    public class GuiControlTests
    {
        [Test]
        public static void DelegatesRunInTheOrderAddedAndAForwardedRecordRunsTheOtherControlsDelegatesAndUseUnchanged()
        {
            Kit.Ready();
            GuiControl a = Kit.Control("ButtonA");
            GuiControl b = Kit.Control("ButtonB");
            GuiTargetProbe probe = Kit.Probe;
            List<string> calls = new List<string>();
            bool armed = true;
            b.AddInputDelegate(input => { if (armed) calls.Add("first"); });
            b.AddInputDelegate(input => { if (armed) calls.Add("second"); });
            // As a tap button passes its records on to another control.
            a.AddInputDelegate(input => { if (armed) b.ProcessInput(input); });
            try
            {
                int from = Kit.Logged;
                int callsA = probe.callsA;
                int callsB = probe.callsB;
                GuiInput record = new GuiInput(GuiInputCode.Release, new Vector3(60f, 240f, 0f), 3);
                a.ProcessInput(record);
                Assert.AreEqual("first second", string.Join(" ", calls.ToArray()), "B's delegates, in order");
                Assert.AreEqual("3", Kit.Codes("ButtonA", from), "A's own delegate");
                Assert.AreEqual("3", Kit.Codes("ButtonB", from), "B's delegate from the check");
                Assert.IsTrue(ReferenceEquals(record, Kit.Entry(from + 1).input), "B got A's record itself");
                Assert.AreEqual(GuiInputCode.Release, record.code, "unchanged code");
                Assert.AreEqual(new Vector3(60f, 240f, 0f), record.position, "unchanged position");
                Assert.AreEqual(3, record.touchId, "unchanged touch");
                Assert.AreEqual(callsA + 1, probe.callsA, "A's use");
                Assert.AreEqual(callsB + 1, probe.callsB, "B's use, a private method");
                Assert.AreEqual(GuiControl.StateNormal, b.state, "forwarding presses nothing");

                calls.Clear();
                a.ProcessInput(new GuiInput(GuiInputCode.Move, Vector3.zero, 3));
                Assert.AreEqual("first second", string.Join(" ", calls.ToArray()), "every code is forwarded");
                Assert.AreEqual(callsB + 1, probe.callsB, "only a release is a use");
            }
            finally
            {
                armed = false;
            }
        }

        [Test]
        public static void AThrowingDelegateIsLoggedTheOthersRunAndOneAddedMeanwhileGetsTheNextRecord()
        {
            using (Stage stage = new Stage())
            {
                GuiControl control = stage.Make("Chain", Vector3.zero).AddComponent<GuiControl>();
                Recorder late = new Recorder();
                List<string> calls = new List<string>();
                control.AddInputDelegate(input => { calls.Add("adds"); if (calls.Count == 1) control.AddInputDelegate(late.Handler); });
                control.AddInputDelegate(input => { throw new InvalidOperationException("handler fault"); });
                control.AddInputDelegate(input => calls.Add("after"));
                string[] logged = NativeFixtures.CaptureLog(() => control.ProcessInput(new GuiInput(GuiInputCode.Press, Vector3.zero, 0)));
                Assert.AreEqual("adds after", string.Join(" ", calls.ToArray()), "the chain goes on past the fault");
                Assert.AreEqual(1, Kit.Errors(logged), "the fault logged once");
                Assert.IsTrue(logged[0].Contains("handler fault"), "with its message: " + logged[0]);
                Assert.AreEqual("", late.Codes, "the delegate added meanwhile waits");
                NativeFixtures.CaptureLog(() => control.ProcessInput(new GuiInput(GuiInputCode.Move, Vector3.zero, 0)));
                Assert.AreEqual("7", late.Codes, "and gets the next record");
            }
        }

        struct CallCase
        {
            public string name;
            public Func<GuiTargetProbe, MonoBehaviour> target;
            public string method;
            public int errors;
            public string[] named;
        }

        [Test]
        public static void AUseCallsTheMethodByNameAndAMissingOneIsOneErrorNamingItAndTheTarget()
        {
            Kit.Ready();
            CallCase[] cases = {
                new CallCase { name = "missing method", target = p => p, method = "PressD", errors = 1,
                               named = new[] { "PressD", "GuiTargetProbe", "InputLog" } },
                new CallCase { name = "a method with parameters only", target = p => p, method = "PressWith", errors = 1,
                               named = new[] { "PressWith", "GuiTargetProbe" } },
                new CallCase { name = "no target", target = p => null, method = "PressA", errors = 0 },
                new CallCase { name = "no name", target = p => p, method = "", errors = 0 },
                new CallCase { name = "public method", target = p => p, method = "PressA", errors = 0 },
            };
            GuiTargetProbe probe = Kit.Probe;
            using (Stage stage = new Stage())
            {
                GuiControl control = stage.Make("Caller", Vector3.zero).AddComponent<GuiControl>();
                foreach (CallCase c in cases)
                {
                    control.scriptTarget = c.target(probe);
                    control.methodName = c.method;
                    int callsA = probe.callsA;
                    for (int use = 0; use < 2; ++use)
                    {
                        string[] logged = NativeFixtures.CaptureLog(
                            () => control.ProcessInput(new GuiInput(GuiInputCode.Release, Vector3.zero, -1)));
                        Assert.AreEqual(c.errors, Kit.Errors(logged), c.name + ": errors of use " + use);
                        foreach (string text in c.named ?? new string[0])
                            Assert.IsTrue(logged[0].Contains(text), c.name + ": names " + text + ": " + logged[0]);
                    }
                    Assert.AreEqual(callsA + (c.method == "PressA" && c.target(probe) != null ? 2 : 0), probe.callsA,
                                    c.name + ": PressA's calls");
                }
            }
        }

        [Test]
        public static void NullHandlersAndRecordsAreRefusedAndChangeNothing()
        {
            using (Stage stage = new Stage())
            {
                Recorder recorder = new Recorder();
                GuiControl control = stage.Control("Refusing", 160f, 400f, 20f, recorder);
                Assert.AreEqual("handler",
                                Assert.Throws<ArgumentNullException>(() => control.AddInputDelegate(null)).ParamName,
                                "a null delegate");
                control.ProcessInput(new GuiInput(GuiInputCode.Press, Vector3.zero, 0));
                Assert.AreEqual("1", recorder.Codes, "the chain as it was");
                Assert.AreEqual("input", Assert.Throws<ArgumentNullException>(() => control.ProcessInput(null)).ParamName,
                                "a null record");
                Assert.AreEqual("1", recorder.Codes, "no delegate ran");
                Assert.AreEqual(GuiControl.StateNormal, control.state, "the state as it was");
                control.enabled = false;
                Assert.AreEqual(GuiControl.StateDisabled, control.state, "disabled");
            }
        }
    }
}
