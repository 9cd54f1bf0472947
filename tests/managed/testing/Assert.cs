using System;

namespace OrrexTesting
{
    public class AssertionException : Exception
    {
        public AssertionException(string message) : base(message)
        {
        }
    }

    public static class Assert
    {
        public static void IsTrue(bool condition, string what)
        {
            if (!condition)
                throw new AssertionException("expected true: " + what);
        }

        public static void IsFalse(bool condition, string what)
        {
            if (condition)
                throw new AssertionException("expected false: " + what);
        }

        public static void AreEqual(object expected, object actual)
        {
            if (!Object.Equals(expected, actual))
                throw new AssertionException("expected <" + Show(expected) + "> but was <" + Show(actual) + ">");
        }

        public static void AreEqual(object expected, object actual, string what)
        {
            if (!Object.Equals(expected, actual))
                throw new AssertionException(what + ": expected <" + Show(expected) + "> but was <" + Show(actual) + ">");
        }

        public static T Throws<T>(Action action) where T : Exception
        {
            try
            {
                action();
            }
            catch (T expected)
            {
                return expected;
            }
            catch (Exception other)
            {
                throw new AssertionException("expected " + typeof(T).Name + " but " + other.GetType().Name + " was thrown: " + other.Message);
            }
            throw new AssertionException("expected " + typeof(T).Name + " but nothing was thrown");
        }

        private static string Show(object value)
        {
            if (value == null)
                return "null";
            string text = value as string;
            return text != null ? "\"" + text.Replace("\n", "\\n") + "\"" : value.ToString();
        }
    }
}
