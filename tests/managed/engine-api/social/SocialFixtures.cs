using System;
using System.Linq;
using System.Reflection;
using OrrexEngine;
using OrrexEngine.SocialPlatforms;
using OrrexEngine.SocialPlatforms.GameCenter;
using OrrexTesting;

namespace OrrexEngineSocialTests
{
    // The platform's hidden state and answers, and waiting for answers that
    // come a frame at a time.
    public static class Platform
    {
        private const BindingFlags Hidden = BindingFlags.NonPublic | BindingFlags.Static;

        public static object Field(string name)
        {
            return typeof(GameCenterPlatform).GetField(name, Hidden).GetValue(null);
        }

        // A by-name answer, as the native side calls it.
        public static void Answer(string method, params object[] arguments)
        {
            try
            {
                typeof(GameCenterPlatform).GetMethod(method, Hidden).Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        // Plays frames until done says so, at most 30.
        public static int PlayUntil(Func<bool> done)
        {
            int frames = 0;
            while (!done() && frames < 30)
            {
                NativeFixtures.PlayFrames(1);
                ++frames;
            }
            Assert.IsTrue(done(), "answered within 30 frames");
            return frames;
        }

        public static bool Logged(string[] log, string mode, string message)
        {
            return log.Any(entry => entry.StartsWith(mode + "|") && entry.EndsWith("|" + message));
        }

        // Debug.Log and Debug.LogError as the log capture names them.
        public const string Info = "4400";
        public const string Error = "4100";
        public const string AuthenticateFirst = "You must authenticate the local user first";
    }
}
