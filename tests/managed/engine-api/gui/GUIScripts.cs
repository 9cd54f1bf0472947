using System;
using System.Collections.Generic;
using OrrexEngine;

namespace OrrexEngineGUITests
{
    // A behaviour whose OnGUI runs what the test hands it, on every event or
    // on one kind, and notes the event types it saw.
    public class GUIProbe : MonoBehaviour
    {
        public Action<Event> onGUI;
        public List<EventType> seen = new List<EventType>();

        public void OnGUI()
        {
            seen.Add(Event.current.rawType);
            if (onGUI != null)
                onGUI(Event.current);
        }
    }

    // A second kind of GUI behaviour, for the tests that need two.
    public class OtherGUIProbe : GUIProbe
    {
    }

    // Runs a piece of a test inside the GUI frame of a fresh probe.
    public static class GUIRun
    {
        // Runs `body` in the first OnGUI pass of that event type within the
        // next frame (a queued event when given); an assertion that failed
        // inside is raised again here, whatever the engine made of it.
        public static void In(EventType type, Action<Event> body)
        {
            In(type, null, body);
        }

        public static void In(EventType type, Event queued, Action<Event> body)
        {
            GameObject holder = new GameObject("GUI probe", typeof(GUIProbe));
            GUIProbe probe = holder.GetComponent<GUIProbe>();
            bool ran = false;
            Exception failure = null;
            probe.onGUI = e => {
                if (ran || e.rawType != type)
                    return;
                ran = true;
                try
                {
                    body(e);
                }
                catch (OrrexTesting.AssertionException x)
                {
                    failure = x;
                }
            };
            try
            {
                if (queued != null)
                    OrrexTesting.GUIFixtures.QueueEvent(queued);
                OrrexTesting.NativeFixtures.PlayFrames(1);
            }
            finally
            {
                OrrexEngine.Object.DestroyImmediate(holder);
            }
            if (failure != null)
                throw failure;
            OrrexTesting.Assert.IsTrue(ran, "a " + type + " pass ran");
        }

        // The entries the action logged, without the sample scene's own
        // lines, which its scripts log every frame.
        public static string[] Log(Action action)
        {
            string[] entries = OrrexTesting.NativeFixtures.CaptureLog(action);
            return Array.FindAll(entries, entry => entry.IndexOf("|Sample") < 0);
        }

        // Feeds each event in a frame of its own to a fresh probe whose OnGUI
        // runs `control` on every event; `control` returns a note of what it
        // saw (null for none), prefixed here with the event's type and
        // followed by " used" when the control used the event.
        public static string Feed(Func<Event, string> control, params Event[] events)
        {
            GameObject holder = new GameObject("GUI feed", typeof(GUIProbe));
            GUIProbe probe = holder.GetComponent<GUIProbe>();
            var notes = new List<string>();
            Exception failure = null;
            probe.onGUI = e => {
                EventType before = e.rawType;
                try
                {
                    string note = control(e);
                    if (note != null)
                        notes.Add(before + " " + note + (e.rawType == EventType.Used ? " used" : ""));
                }
                catch (Exception x)
                {
                    if (failure == null && !(x is GUIExitException))
                        failure = x;
                }
            };
            try
            {
                NativeFixturesFrame(null);
                foreach (Event queued in events)
                    NativeFixturesFrame(queued);
            }
            finally
            {
                OrrexEngine.Object.DestroyImmediate(holder);
            }
            if (failure != null)
                throw failure;
            return string.Join(", ", notes.ToArray());
        }

        static void NativeFixturesFrame(Event queued)
        {
            if (queued != null)
                OrrexTesting.GUIFixtures.QueueEvent(queued);
            OrrexTesting.NativeFixtures.PlayFrames(1);
        }

        // A mouse event at a GUI point.
        public static Event Mouse(EventType type, float x, float y)
        {
            Event e = new Event();
            e.type = type;
            e.mousePosition = new Vector2(x, y);
            return e;
        }
    }

    // The engine's non-public members the tests reach, by name.
    public static class Internals
    {
        const System.Reflection.BindingFlags kStatic = System.Reflection.BindingFlags.Static |
                                                       System.Reflection.BindingFlags.NonPublic |
                                                       System.Reflection.BindingFlags.Public;
        const System.Reflection.BindingFlags kInstance = System.Reflection.BindingFlags.Instance |
                                                         System.Reflection.BindingFlags.NonPublic |
                                                         System.Reflection.BindingFlags.Public;

        // The inner exception of a call that raised, as a script sees it.
        public static object Call(Type type, string name, params object[] args)
        {
            return Invoke(Method(type, name, args.Length, kStatic), null, args);
        }

        public static object CallOn(object target, string name, params object[] args)
        {
            return Invoke(Method(target.GetType(), name, args.Length, kInstance), target, args);
        }

        public static object Get(Type type, string name)
        {
            System.Reflection.FieldInfo field = type.GetField(name, kStatic);
            if (field != null)
                return field.GetValue(null);
            return type.GetProperty(name, kStatic).GetValue(null, null);
        }

        public static void Set(Type type, string name, object value)
        {
            System.Reflection.FieldInfo field = type.GetField(name, kStatic);
            if (field != null)
                field.SetValue(null, value);
            else
                type.GetProperty(name, kStatic).SetValue(null, value, null);
        }

        public static object GetOn(object target, string name)
        {
            return target.GetType().GetField(name, kInstance).GetValue(target);
        }

        static System.Reflection.MethodInfo Method(Type type, string name, int arity, System.Reflection.BindingFlags flags)
        {
            foreach (System.Reflection.MethodInfo method in type.GetMethods(flags))
                if (method.Name == name && method.GetParameters().Length == arity)
                    return method;
            throw new ArgumentException(type.Name + " has no " + name + " of " + arity + " arguments");
        }

        static object Invoke(System.Reflection.MethodInfo method, object target, object[] args)
        {
            try
            {
                return method.Invoke(target, args);
            }
            catch (System.Reflection.TargetInvocationException x)
            {
                throw x.InnerException;
            }
        }
    }
}
