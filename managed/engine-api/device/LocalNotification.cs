using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A notification the application schedules for itself. Dates cross as
    // seconds since 2001-01-01 00:00 UTC, the system's reference date.
    public sealed partial class LocalNotification
    {
        [NonSerialized]
        internal IntPtr m_Ptr;

        private static readonly long m_NSReferenceDateTicks;

        static LocalNotification()
        {
            m_NSReferenceDateTicks = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc).Ticks;
        }

        public LocalNotification()
        {
            InitWrapper();
        }

        ~LocalNotification()
        {
            Destroy();
        }

        // A local time is taken as the time it stands for.
        public DateTime fireDate
        {
            get { return new DateTime(m_NSReferenceDateTicks + (long)(GetFireDate() * 10000000.0)); }
            set { SetFireDate((value.ToUniversalTime().Ticks - m_NSReferenceDateTicks) / 10000000.0); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern double GetFireDate();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void SetFireDate(double seconds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitWrapper();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();
    }

    // A notification the push service delivered; made by the engine only.
    public sealed partial class RemoteNotification
    {
        [NonSerialized]
        internal IntPtr m_Ptr;

        private RemoteNotification()
        {
        }

        ~RemoteNotification()
        {
            Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();
    }
}
