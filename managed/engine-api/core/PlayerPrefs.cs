using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A preference that could not be stored; the value was not written.
    public class PlayerPrefsStoreException : Exception
    {
        public PlayerPrefsStoreException(string error) : base(error)
        {
        }
    }

    // Small values kept between runs under string keys. A key holds one kind
    // of value at a time; reading another kind gives the default.
    public sealed partial class PlayerPrefs
    {
        private const string StoreFailedMessage = "Could not store the preference value";

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool TrySetInt(string key, int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool TrySetFloat(string key, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool TrySetSetString(string key, string value);

        public static void SetInt(string key, int value)
        {
            if (!TrySetInt(key, value))
                throw new PlayerPrefsStoreException(StoreFailedMessage);
        }

        public static void SetFloat(string key, float value)
        {
            if (!TrySetFloat(key, value))
                throw new PlayerPrefsStoreException(StoreFailedMessage);
        }

        public static void SetString(string key, string value)
        {
            if (!TrySetSetString(key, value))
                throw new PlayerPrefsStoreException(StoreFailedMessage);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetInt(string key, int defaultValue);

        public static int GetInt(string key)
        {
            return GetInt(key, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetFloat(string key, float defaultValue);

        public static float GetFloat(string key)
        {
            return GetFloat(key, 0.0f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetString(string key, string defaultValue);

        public static string GetString(string key)
        {
            return GetString(key, "");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasKey(string key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeleteKey(string key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeleteAll();

        // Writes the store to disk now; pausing and quitting also do.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Save();
    }
}
