using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // A keyframed float curve. The native curve lives as long as this object:
    // made by the constructor, freed by the finaliser. Keys cross as copies;
    // the key count and both wrap modes are generated properties.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class AnimationCurve
    {
        // The native curve; the first field.
        internal IntPtr m_Ptr;

        public AnimationCurve(params Keyframe[] keys)
        {
            Init(keys);
        }

        public AnimationCurve()
        {
            Init(null);
        }

        ~AnimationCurve()
        {
            Cleanup();
        }

        // A copy of every key, in time order; setting sorts a copy of the keys given.
        public Keyframe[] keys
        {
            get { return GetKeys(); }
            set { SetKeys(value); }
        }

        // Raises IndexOutOfRangeException outside 0 .. length - 1.
        public Keyframe this[int index]
        {
            get { return GetKey_Internal(index); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float Evaluate(float time);

        // A key with smoothed tangents, and its neighbours smoothed; its index,
        // or -1 when a key has that time already.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int AddKey(float time, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveKey(int index);

        // The key's tangents from its neighbours; weight -1 .. 1 leans on the
        // one before or after.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SmoothTangents(int index, float weight);

        // A straight line between the two points.
        public static AnimationCurve LinearCurve(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            float tangent = (float)(((double)valueEnd - valueStart) / ((double)timeEnd - timeStart));
            Keyframe[] keys = { new Keyframe(timeStart, valueStart, 0, tangent), new Keyframe(timeEnd, valueEnd, tangent, 0) };
            return new AnimationCurve(keys);
        }

        // Flat at both points.
        public static AnimationCurve EaseInOutCurve(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            Keyframe[] keys = { new Keyframe(timeStart, valueStart, 0, 0), new Keyframe(timeEnd, valueEnd, 0, 0) };
            return new AnimationCurve(keys);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init(Keyframe[] keys);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Keyframe[] GetKeys();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void SetKeys(Keyframe[] keys);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Keyframe GetKey_Internal(int index);
    }
}
