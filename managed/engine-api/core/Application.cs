using System;
using System.Collections;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Text;

namespace OrrexEngine
{
    // Receives every log entry the engine passes to scripts.
    public delegate void LogCallback(string condition, string stackTrace, LogType type);

    // The running player: its levels and their loading, paths, versions, the
    // frame-rate target, permission requests and the script log hook.
    public sealed partial class Application
    {
        private static LogCallback s_LogCallback;

        public Application()
        {
        }

        // Level loading. The synchronous forms finish the load at the next frame.
        public static void LoadLevel(int index)
        {
            LoadLevelAsync(null, index, false, true);
        }

        public static void LoadLevel(string name)
        {
            LoadLevelAsync(name, -1, false, true);
        }

        public static AsyncOperation LoadLevelAsync(int index)
        {
            return LoadLevelAsync(null, index, false, false);
        }

        public static AsyncOperation LoadLevelAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, false, false);
        }

        public static AsyncOperation LoadLevelAdditiveAsync(int index)
        {
            return LoadLevelAsync(null, index, true, false);
        }

        public static AsyncOperation LoadLevelAdditiveAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, true, false);
        }

        public static void LoadLevelAdditive(int index)
        {
            LoadLevelAsync(null, index, true, true);
        }

        public static void LoadLevelAdditive(string name)
        {
            LoadLevelAsync(name, -1, true, true);
        }

        // Index -1 selects the level by name. Null when the level is not in the build.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AsyncOperation LoadLevelAsync(string monoLevelName, int index, bool additive,
                                                            bool mustCompleteNextFrame);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Quit();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelQuit();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetStreamProgressForLevel(int levelIndex);

        public static float GetStreamProgressForLevel(string levelName)
        {
            return GetStreamProgressForLevelByName(levelName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float GetStreamProgressForLevelByName(string levelName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CanStreamedLevelBeLoaded(int levelIndex);

        public static bool CanStreamedLevelBeLoaded(string levelName)
        {
            return CanStreamedLevelBeLoadedByName(levelName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool CanStreamedLevelBeLoadedByName(string levelName);

        public static bool isPlayer
        {
            get { return !isEditor; }
        }

        // Mode 1 logs a fatal error; 0 and 2 end the process abnormally.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void CommitSuicide(int mode);

        // The file goes to the persistent data folder; superSize is clamped to 0..16.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot(string filename, int superSize);

        public static void CaptureScreenshot(string filename)
        {
            CaptureScreenshot(filename, 0);
        }

        // A null or destroyed target is ignored.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object mono);

        public static string absoluteUrl
        {
            get { return absoluteURL; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetBuildOrrexVersion();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetNumericOrrexVersion(string version);

        // Returns at once; nothing tells whether the address opened.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OpenURL(string url);

        // Permission requests for the capture devices; at most one is pending.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation RequestUserAuthorization(int mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasUserAuthorization(int mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReplyToUserAuthorizationRequest(bool reply, bool remember);

        public static void ReplyToUserAuthorizationRequest(bool reply)
        {
            ReplyToUserAuthorizationRequest(reply, false);
        }

        public static int userAuthorizationRequestMode
        {
            get { return GetUserAuthorizationRequestMode_Internal(); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int GetUserAuthorizationRequestMode_Internal();

        // There is no hosting page: the call is written to the log.
        public static void ExternalCall(string functionName, params object[] args)
        {
            Internal_ExternalCall(BuildInvocationForArguments(functionName, args));
        }

        public static void ExternalEval(string script)
        {
            if (script.Length > 0 && script[script.Length - 1] != ';')
                script += ';';
            Internal_ExternalCall(script);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_ExternalCall(string script);

        // Only entries logged on the main thread reach the handler; null clears it.
        public static void RegisterLogCallback(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, false);
        }

        // Entries from any thread reach the handler, which must allow that.
        public static void RegisterLogCallbackThreaded(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetLogCallbackDefined(bool defined, bool threaded);

        // The engine calls it by name for every forwarded log entry.
        private static void CallLogCallback(string logString, string stackTrace, LogType type)
        {
            LogCallback handler = s_LogCallback;
            if (handler != null)
                handler(logString, stackTrace, type);
        }

        internal static string BuildInvocationForArguments(string functionName, object[] args)
        {
            StringBuilder builder = new StringBuilder();
            builder.Append(functionName);
            builder.Append('(');
            if (args != null)
            {
                for (int i = 0; i < args.Length; ++i)
                {
                    if (i > 0)
                        builder.Append(',');
                    builder.Append(ObjectToJSString(args[i]));
                }
            }
            builder.Append(')');
            builder.Append(';');
            return builder.ToString();
        }

        internal static string ObjectToJSString(object value)
        {
            return ObjectToJSString(value, new ArrayList());
        }

        // open holds the lists being converted: one met again gives the null
        // text instead of recursing without end.
        private static string ObjectToJSString(object value, ArrayList open)
        {
            if (value == null)
                return "null";
            string text = value as string;
            if (text != null)
                return '"' + text.Replace("\\", "\\\\").Replace("\n", "\\n").Replace("\"", "\\\"") + '"';
            if (value is int || value is short || value is uint || value is ushort || value is byte)
                return value.ToString();
            if (value is float)
                return ((float)value).ToString(NumberFormatInfo.InvariantInfo);
            if (value is double)
                return ((double)value).ToString(NumberFormatInfo.InvariantInfo);
            if (value is char)
                return (char)value == '"' ? "\"\\\"\"" : "\"" + value + "\"";
            IList list = value as IList;
            if (list != null)
            {
                foreach (object being in open)
                {
                    if (ReferenceEquals(being, list))
                        return "null";
                }
                open.Add(list);
                StringBuilder builder = new StringBuilder("[");
                for (int i = 0; i < list.Count; ++i)
                {
                    if (i > 0)
                        builder.Append(',');
                    builder.Append(ObjectToJSString(list[i], open));
                }
                open.RemoveAt(open.Count - 1);
                builder.Append(']');
                return builder.ToString();
            }
            return ObjectToJSString(value.ToString(), open);
        }
    }
}
