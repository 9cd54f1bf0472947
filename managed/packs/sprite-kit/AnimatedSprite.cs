using System;
using OrrexEngine;

namespace OrrexSpriteKit
{
    // A sprite that plays clips of its sheet by name. Frames advance by game
    // time in Update, so a paused game holds them; a once clip stops on its
    // last frame. The content expander writes the clips the sprite plays.
    public class AnimatedSprite : KitSprite
    {
        // A frame time that lands on a frame's start up to float rounding
        // (30 steps of 1/30 s against a clip of 10 a second) shows that frame.
        private const double BoundarySlack = 1e-4;

        [SerializeField] private KitClip[] m_Clips = new KitClip[0];
        [SerializeField] private string m_DefaultClip = "";

        private KitClip m_Clip;
        private KitFrame[] m_ClipFrames;
        private double m_Time;
        private int m_Index;
        private bool m_Playing;
        private bool m_Enabled;

        // Played at the sprite's first enable when set.
        public string defaultClip
        {
            get { return m_DefaultClip; }
            set { m_DefaultClip = value; }
        }

        // The clip playing or last played; null before any.
        public string clip
        {
            get { return m_Clip != null ? m_Clip.name : null; }
        }

        public bool isPlaying
        {
            get { return m_Playing; }
        }

        // Starts the clip at its first frame. A name the sprite's clips lack
        // logs one error and changes nothing: the clip playing goes on.
        public void Play(string name)
        {
            KitClip found = FindClip(name);
            if (found == null)
            {
                Debug.LogError(Describe() + ": the sheet \"" + sheet + "\" has no clip \"" + name + "\" among the sprite's clips", this);
                return;
            }
            KitFrame[] frames = new KitFrame[found.frames == null ? 0 : found.frames.Length];
            for (int i = 0; i < frames.Length; ++i)
            {
                frames[i] = FindFrame(found.frames[i]);
                if (frames[i] == null)
                {
                    Debug.LogError(Describe() + ": the clip \"" + name + "\" names the frame \"" + found.frames[i] +
                                   "\", which the sheet \"" + sheet + "\" lacks", this);
                    return;
                }
            }
            m_Clip = found;
            m_ClipFrames = frames;
            m_Time = 0.0;
            m_Index = 0;
            m_Playing = frames.Length > 0;
            if (frames.Length > 0)
                ShowClipFrame(0);
        }

        void OnEnable()
        {
            if (m_Enabled)
                return;
            m_Enabled = true;
            if (!string.IsNullOrEmpty(m_DefaultClip))
                Play(m_DefaultClip);
        }

        void Update()
        {
            if (!m_Playing)
                return;
            m_Time += Time.deltaTime;
            int count = m_ClipFrames.Length;
            float rate = m_Clip.rate;
            if (!(rate > 0f) || float.IsInfinity(rate))
                return;
            double steps = Math.Floor(m_Time * rate + BoundarySlack);
            int index;
            switch (m_Clip.wrap)
            {
            case KitWrap.Loop:
                index = (int)(steps % count);
                break;
            case KitWrap.PingPong:
                int period = 2 * (count - 1);
                int at = period == 0 ? 0 : (int)(steps % period);
                index = at < count ? at : period - at;
                break;
            default:
                if (steps >= count - 1)
                {
                    index = count - 1;
                    m_Playing = false;
                }
                else
                {
                    index = (int)steps;
                }
                break;
            }
            if (index != m_Index)
                ShowClipFrame(index);
        }

        private void ShowClipFrame(int index)
        {
            m_Index = index;
            KitFrame shown = m_ClipFrames[index];
            Ready();
            if (shown.name != frame)
                Show(shown);
        }

        private KitClip FindClip(string name)
        {
            if (m_Clips == null || name == null)
                return null;
            foreach (KitClip candidate in m_Clips)
            {
                if (candidate != null && candidate.name == name)
                    return candidate;
            }
            return null;
        }
    }
}
