using System;

namespace OrrexEngine
{
    // The clock the managed GUI reads the time from.
    internal class SystemClock
    {
        public static DateTime now
        {
            get { return DateTime.Now; }
        }
    }
}
