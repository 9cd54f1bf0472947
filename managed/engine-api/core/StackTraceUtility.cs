using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace OrrexEngine
{
    // Turns managed call stacks and exceptions into the text the engine log
    // shows under a message: one frame per line, "Namespace.Type:Method(Args)",
    // then " (at file:line)" with the file relative to the project folder.
    // The scripting host calls SetProjectFolder, ExtractStackTrace,
    // ExtractStringFromExceptionInternal and PostprocessStacktrace by name.
    public static class StackTraceUtility
    {
        private const string LocationMarker = " (at ";
        private const string LocationEnd = ")";
        private const string RethrowLabel = "Rethrow as ";
        private const string TypeMessageSeparator = ": ";

        // Mono writes each frame as "at Type.Method () [0x0001f] in file:line".
        private const string MonoFramePrefix = "at ";
        private const string MonoILOffsetStart = "[0x";
        private const string MonoILOffsetEnd = "]";
        private const string MonoFileMarker = "  in ";

        private static readonly string[] SystemTypePrefixes =
        {
            "OrrexEngine.", "OrrexEditor.", "System.", "Mono.", "Boo.Lang.", "OrrexScript.Lang."
        };
        private static readonly string[] NoiseTexts =
        {
            "(wrapper managed-to-native)", "(wrapper delegate-invoke)", "<unknown method>"
        };

        private static string projectFolder = "";

        public static void SetProjectFolder(string folder)
        {
            projectFolder = folder;
        }

        public static string ExtractStackTrace()
        {
            StackTrace trace = new StackTrace(1, true);
            return ExtractFormattedStackTrace(trace);
        }

        private static bool IsSystemStacktraceType(object name)
        {
            string text = (string)name;
            foreach (string prefix in SystemTypePrefixes)
            {
                if (text.StartsWith(prefix, StringComparison.Ordinal))
                    return true;
            }
            return false;
        }

        public static string ExtractStringFromException(object exception)
        {
            string message;
            string stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + "\n" + stackTrace;
        }

        // message is the innermost exception's "Type: message"; stackTrace lists
        // the innermost frames first, then the frames of the current call.
        internal static void ExtractStringFromExceptionInternal(object exceptiono, out string message, out string stackTrace)
        {
            if (exceptiono == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with a null exception");
            Exception exception = exceptiono as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an object that is not a System.Exception");

            message = "";
            string collected = "";
            while (exception != null)
            {
                string trace = exception.StackTrace ?? "";
                collected = collected.Length == 0 ? trace : trace + "\n" + collected;

                string errorText = exception.GetType().Name;
                string exceptionMessage = exception.Message ?? "";
                if (exceptionMessage.Trim().Length != 0)
                    errorText += TypeMessageSeparator + exceptionMessage;
                message = errorText;

                if (exception.InnerException != null)
                    collected = RethrowLabel + errorText + "\n" + collected;
                exception = exception.InnerException;
            }

            stackTrace = collected + "\n" + ExtractFormattedStackTrace(new StackTrace(1, true));
        }

        public static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return String.Empty;

            string[] lines = oldString.Split('\n');
            for (int i = 0; i < lines.Length; i++)
                lines[i] = lines[i].Trim();

            StringBuilder builder = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i];
                if (line.Length == 0 || line[0] == '\n' || line.StartsWith("--- End of", StringComparison.Ordinal))
                    continue;
                // Frames below the engine's reflection entry are the engine's own.
                if (stripEngineInternalInformation && line.StartsWith("OrrexEngine.SetupCoroutine:", StringComparison.Ordinal))
                    break;
                if (stripEngineInternalInformation && i < lines.Length - 1 && IsSystemStacktraceType(line))
                {
                    if (IsSystemStacktraceType(lines[i + 1]))
                        continue;
                    int locationStart = line.IndexOf(LocationMarker, StringComparison.Ordinal);
                    if (locationStart != -1)
                        line = line.Substring(0, locationStart);
                }
                if (ContainsNoise(line))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith("[", StringComparison.Ordinal) && line.EndsWith("]", StringComparison.Ordinal))
                    continue;

                if (line.StartsWith(MonoFramePrefix, StringComparison.Ordinal))
                    line = line.Substring(MonoFramePrefix.Length);
                int offsetStart = line.IndexOf(MonoILOffsetStart, StringComparison.Ordinal);
                if (offsetStart != -1)
                {
                    int offsetEnd = line.IndexOf(MonoILOffsetEnd, offsetStart, StringComparison.Ordinal);
                    if (offsetEnd != -1)
                        line = line.Remove(offsetStart, offsetEnd - offsetStart + 1);
                }
                if (projectFolder.Length != 0)
                    line = line.Replace(projectFolder, "");
                line = line.Replace('\\', '/');

                int fileStart = line.LastIndexOf(MonoFileMarker, StringComparison.Ordinal);
                if (fileStart != -1)
                {
                    string location = line.Substring(fileStart + MonoFileMarker.Length);
                    // Frames without symbols name their module as "<id>:0"; they get no location.
                    if (location.StartsWith("<", StringComparison.Ordinal))
                        line = line.Substring(0, fileStart);
                    else
                        line = line.Substring(0, fileStart) + LocationMarker + location + LocationEnd;
                }
                builder.Append(line);
                builder.Append("\n");
            }
            return builder.ToString();
        }

        private static bool ContainsNoise(string line)
        {
            foreach (string noise in NoiseTexts)
            {
                if (line.IndexOf(noise, StringComparison.Ordinal) != -1)
                    return true;
            }
            return false;
        }

        internal static string ExtractFormattedStackTrace(StackTrace stackTrace)
        {
            StringBuilder builder = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;

                string ns = type.Namespace;
                if (!String.IsNullOrEmpty(ns))
                {
                    builder.Append(ns);
                    builder.Append(".");
                }
                builder.Append(type.Name);
                builder.Append(":");
                builder.Append(method.Name);
                builder.Append("(");
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        builder.Append(", ");
                    builder.Append(parameters[p].ParameterType.Name);
                }
                builder.Append(")");

                string file = frame.GetFileName();
                bool isLogClass = type.Name == "Debug" && type.Namespace == "OrrexEngine";
                if (file != null && !isLogClass)
                {
                    builder.Append(LocationMarker);
                    if (projectFolder.Length != 0 && file.StartsWith(projectFolder, StringComparison.Ordinal))
                        file = file.Substring(projectFolder.Length);
                    builder.Append(file);
                    builder.Append(":");
                    builder.Append(frame.GetFileLineNumber());
                    builder.Append(LocationEnd);
                }
                builder.Append("\n");
            }
            return builder.ToString();
        }
    }
}
