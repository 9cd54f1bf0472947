using System;
using System.Collections.Generic;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineAudioTests
{
    // Every instance member of the audio classes, called on a wrapper whose
    // object is gone, raises NullReferenceException with an empty message,
    // except the members that resolve nothing; their static members never
    // raise for bad input.
    public class DestroyedAudioWrapperTests
    {
        private static readonly string[] resolveNothing = {
            // Obsolete: they only log.
            "AudioSource.get_minVolume", "AudioSource.set_minVolume", "AudioSource.get_maxVolume", "AudioSource.set_maxVolume",
            "AudioSource.get_rolloffFactor", "AudioSource.set_rolloffFactor",
            // A null clip plays nothing before the source is looked up.
            "AudioSource.PlayOneShot",
            // The clip's managed callbacks and their fields.
            "AudioClip.InvokePCMReaderCallback_Internal", "AudioClip.InvokePCMSetPositionCallback_Internal",
            "AudioClip.add_m_PCMReaderEvent", "AudioClip.remove_m_PCMReaderEvent",
            "AudioClip.add_m_PCMSetPositionEvent", "AudioClip.remove_m_PCMSetPositionEvent",
        };

        private static object[] Arguments(MethodInfo method)
        {
            ParameterInfo[] parameters = method.GetParameters();
            object[] arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; i++)
            {
                Type type = parameters[i].ParameterType;
                if (type.IsValueType)
                    arguments[i] = Activator.CreateInstance(type);
                else if (type == typeof(float[]))
                    arguments[i] = new float[64];
            }
            return arguments;
        }

        [Test]
        public static void EveryInstanceMemberOfADestroyedAudioWrapperRaisesOrResolvesNothing()
        {
            Type[] components = {
                typeof(AudioSource), typeof(AudioListener), typeof(AudioReverbZone), typeof(AudioLowPassFilter),
                typeof(AudioHighPassFilter), typeof(AudioDistortionFilter), typeof(AudioEchoFilter), typeof(AudioChorusFilter),
                typeof(AudioReverbFilter),
            };
            GameObject gameObject = new GameObject("Gone", components);
            Dictionary<Type, Object> wrappers = new Dictionary<Type, Object>();
            foreach (Type type in components)
                wrappers[type] = gameObject.GetComponent(type);
            wrappers[typeof(AudioClip)] = AudioClip.CreateClip("gone", 64, 1, 44100, false, false);
            Object.DestroyImmediate(gameObject);
            Object.DestroyImmediate(wrappers[typeof(AudioClip)]);

            List<string> wrong = new List<string>();
            int called = 0;
            BindingFlags flags = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            foreach (KeyValuePair<Type, Object> pair in wrappers)
            {
                foreach (MethodInfo method in pair.Key.GetMethods(flags))
                {
                    string described = pair.Key.Name + "." + method.Name;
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
                    if (Array.IndexOf(resolveNothing, described) >= 0)
                    {
                        if (raised != null)
                            wrong.Add(described + " raised " + raised.GetType().Name + ": " + raised.Message);
                    }
                    else if (!(raised is NullReferenceException) || raised.Message != "")
                    {
                        wrong.Add(described + (raised == null ? " raised nothing" : " raised " + raised.GetType().Name + ": " + raised.Message));
                    }
                }
            }
            Assert.AreEqual("", String.Join("\n", wrong.ToArray()));
            Assert.IsTrue(called > 160, "every member was called (" + called + ")");
        }

        [Test]
        public static void StaticMembersTakeNullsAndUnknownsWithoutRaising()
        {
            AudioListener.GetOutputData(null, 0);
            AudioListener.GetSpectrumData(null, -1, (FFTWindow)9);
            Assert.AreEqual(0, AudioListener.GetOutputData(0, 0).Length);
            Assert.IsTrue(Microphone.Start(null, false, 0, 0) == null, "nothing to record");
            Microphone.End("no such device");
            Assert.IsFalse(Microphone.IsRecording("no such device"), "the first device records nothing");
            Microphone.GetPosition(null);
            AudioSource.PlayAtPoint(AudioScene.ConstantClip("point", 441, 0.1f), Vector3.zero);
            Object.DestroyImmediate(GameObject.Find("One shot audio"));
        }
    }
}
