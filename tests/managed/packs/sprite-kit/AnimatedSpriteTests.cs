using System.Text;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTesting;

namespace SpriteKitTests
{
    // Clips by name on the check's Ticker: tick0, tick1, tick2 at 10 frames
    // a second, a frame every three steps of 1/30 s.
    public class AnimatedSpriteTests
    {
        // The frame digit after each of count steps, the first before any.
        private static string Frames(AnimatedSprite sprite, int count)
        {
            StringBuilder seen = new StringBuilder();
            for (int i = 0; i < count; ++i)
            {
                if (i > 0)
                    NativeFixtures.PlayFrames(1);
                seen.Append(sprite.frame.Substring(sprite.frame.Length - 1));
            }
            return seen.ToString();
        }

        struct WrapCase
        {
            public string clip;
            public string frames;
            public bool playingAtEnd;
        }

        [Test]
        public static void ClipsAdvanceByGameTimeAndWrapByTheirMode()
        {
            AnimatedSprite ticker = Kit.Sprite<AnimatedSprite>("Ticker");
            Assert.AreEqual("tickLoop", ticker.clip, "the default clip plays from the first enable");
            WrapCase[] cases = {
                new WrapCase { clip = "tickLoop", frames = "000111222000111", playingAtEnd = true },
                new WrapCase { clip = "tickOnce", frames = "000111222222222", playingAtEnd = false },
                new WrapCase { clip = "tickPingPong", frames = "000111222111000111", playingAtEnd = true },
            };
            foreach (WrapCase c in cases)
            {
                ticker.Play(c.clip);
                Assert.AreEqual(c.clip, ticker.clip);
                Assert.IsTrue(ticker.isPlaying, c.clip + " plays");
                Assert.AreEqual(c.frames, Frames(ticker, c.frames.Length), c.clip);
                Assert.AreEqual(c.playingAtEnd, ticker.isPlaying, c.clip + " playing at the end");
            }
        }

        [Test]
        public static void APausedGameHoldsTheFrameAndPlayRestartsAtTheFirst()
        {
            AnimatedSprite ticker = Kit.Sprite<AnimatedSprite>("Ticker");
            ticker.Play("tickLoop");
            NativeFixtures.PlayFrames(4);
            Assert.AreEqual("tick1", ticker.frame);
            Time.timeScale = 0f;
            try
            {
                NativeFixtures.PlayFrames(9);
                Assert.AreEqual("tick1", ticker.frame, "held while paused");
            }
            finally
            {
                Time.timeScale = 1f;
            }
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual("tick2", ticker.frame, "going on from where it stood");
            ticker.Play("tickLoop");
            Assert.AreEqual("tick0", ticker.frame, "the same clip again starts at its first frame");
        }

        [Test]
        public static void PlayOfAClipTheSpriteLacksLogsOnceAndTheClipGoesOn()
        {
            AnimatedSprite ticker = Kit.Sprite<AnimatedSprite>("Ticker");
            ticker.Play("tickLoop");
            NativeFixtures.PlayFrames(4);
            int count = ticker.rebuildCount;
            string[] log = NativeFixtures.CaptureLog(() => ticker.Play("blink"));
            string[] errors = Kit.Errors(log);
            Assert.AreEqual(1, errors.Length, "one error: " + string.Join(" / ", log));
            Assert.IsTrue(errors[0].Contains("\"blink\"") && errors[0].Contains("\"kit\"") && errors[0].Contains("Ticker"),
                          "it names the clip, the sheet and the object: " + errors[0]);
            Assert.AreEqual("tickLoop", ticker.clip);
            Assert.IsTrue(ticker.isPlaying, "still playing");
            Assert.AreEqual(count, ticker.rebuildCount, "nothing rewritten");
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual("tick2", ticker.frame, "the frames go on unchanged");
        }

        [Test]
        public static void TheSwitchesShowTheirDefaultClips()
        {
            AnimatedSprite on = Kit.Sprite<AnimatedSprite>("switchOn");
            AnimatedSprite off = Kit.Sprite<AnimatedSprite>("switchOff");
            Assert.AreEqual("switchOn", on.clip);
            Assert.AreEqual("switchOn", on.frame);
            Assert.AreEqual("switchOff", off.clip);
            Assert.AreEqual("switchOff", off.frame);
            Assert.IsFalse(off.isPlaying, "a one-frame once clip stops on it");
        }
    }
}
