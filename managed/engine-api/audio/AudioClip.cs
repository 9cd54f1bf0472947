using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A piece of sound: loaded with the data, recorded by the microphone, or
    // made by a script, whose reader fills it with samples (once, or while
    // it plays when it streams). The engine calls the reader and the
    // set-position callback on the sound kit's mixer thread: they must not
    // call other engine API.
    public sealed partial class AudioClip : Object
    {
        // Fills the array with the next samples, channels interleaved.
        public delegate void PCMReaderCallback(float[] data);

        // The next read starts at this sample.
        public delegate void PCMSetPositionCallback(int position);

        private PCMReaderCallback m_PCMReaderCallback;
        private PCMSetPositionCallback m_PCMSetPositionCallback;

        public AudioClip()
        {
        }

        private event PCMReaderCallback m_PCMReaderEvent
        {
            add { m_PCMReaderCallback = (PCMReaderCallback)Delegate.Combine(m_PCMReaderCallback, value); }
            remove { m_PCMReaderCallback = (PCMReaderCallback)Delegate.Remove(m_PCMReaderCallback, value); }
        }

        private event PCMSetPositionCallback m_PCMSetPositionEvent
        {
            add { m_PCMSetPositionCallback = (PCMSetPositionCallback)Delegate.Combine(m_PCMSetPositionCallback, value); }
            remove { m_PCMSetPositionCallback = (PCMSetPositionCallback)Delegate.Remove(m_PCMSetPositionCallback, value); }
        }

        public static AudioClip CreateClip(string name, int lengthSamples, int channels, int frequency, bool _3D, bool stream)
        {
            return CreateClip(name, lengthSamples, channels, frequency, _3D, stream, null, null);
        }

        public static AudioClip CreateClip(string name, int lengthSamples, int channels, int frequency, bool _3D, bool stream,
                                           PCMReaderCallback pcmreadercallback)
        {
            return CreateClip(name, lengthSamples, channels, frequency, _3D, stream, pcmreadercallback, null);
        }

        // The callbacks are in place before the clip makes its sound, so a
        // clip that does not stream is read at once.
        public static AudioClip CreateClip(string name, int lengthSamples, int channels, int frequency, bool _3D, bool stream,
                                           PCMReaderCallback pcmreadercallback, PCMSetPositionCallback pcmsetpositioncallback)
        {
            AudioClip clip = Construct_Internal();
            if (pcmreadercallback != null)
                clip.m_PCMReaderEvent += pcmreadercallback;
            if (pcmsetpositioncallback != null)
                clip.m_PCMSetPositionEvent += pcmsetpositioncallback;
            clip.Init_Internal(name, lengthSamples, channels, frequency, _3D, stream);
            return clip;
        }

        // Called by the engine for the clip's samples. The array is shared
        // by every clip's reads: without a reader the clip is silent rather
        // than play the last read's samples again.
        private void InvokePCMReaderCallback_Internal(float[] data)
        {
            if (m_PCMReaderCallback != null)
                m_PCMReaderCallback(data);
            else
                Array.Clear(data, 0, data.Length);
        }

        private void InvokePCMSetPositionCallback_Internal(int position)
        {
            if (m_PCMSetPositionCallback != null)
                m_PCMSetPositionCallback(position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AudioClip Construct_Internal();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init_Internal(string name, int lengthSamples, int channels, int frequency, bool _3D, bool stream);

        // Writes the array's frames (its length over the clip's channels)
        // from the sample offset on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetData(float[] data, int offsetSamples);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void GetData(float[] data, int offsetSamples);
    }
}
