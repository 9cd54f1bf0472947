using System;
using System.Reflection;
using System.Threading;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineAudioTests
{
    // Clips made and filled by scripts: whole frames of float arrays in and
    // out, the messages of too much data, and the reader and set-position
    // callbacks of made clips.
    public class AudioClipTests
    {
        private static float[] Counting(int count)
        {
            float[] values = new float[count];
            for (int i = 0; i < count; i++)
                values[i] = (i + 1) / 64f;
            return values;
        }

        private static string Show(float[] values)
        {
            return String.Join(" ", Array.ConvertAll(values, v => (v * 64f).ToString()));
        }

        [Test]
        public static void SetDataWritesTheWholeFramesOfTheArray()
        {
            AudioClip stereo = AudioClip.CreateClip("st", 8, 2, 44100, false, false);
            Assert.AreEqual("st", stereo.name);
            Assert.AreEqual(8, stereo.samples);
            Assert.AreEqual(2, stereo.channels);
            Assert.AreEqual(44100, stereo.frequency);
            Assert.AreEqual(0f, stereo.length, "under a millisecond");
            Assert.IsTrue(stereo.isReadyToPlay, "ready");
            string[] quiet = NativeFixtures.CaptureLog(() => stereo.SetData(Counting(10), 0));
            Assert.AreEqual(0, quiet.Length, "10 floats fit");
            float[] read = new float[16];
            stereo.GetData(read, 0);
            Assert.AreEqual("1 2 3 4 5 6 7 8 9 10 0 0 0 0 0 0", Show(read), "5 frames written");
            // From frame 6 on: two frames fit before the end, the third wraps.
            stereo.SetData(Counting(6), 6);
            stereo.GetData(read, 0);
            Assert.AreEqual("5 6 3 4 5 6 7 8 9 10 0 0 1 2 3 4", Show(read), "past the end wraps to the start");

            AudioClip second = AudioClip.CreateClip("second", 22050, 1, 22050, false, false);
            Assert.AreEqual(1f, second.length, "in seconds");
            Object.DestroyImmediate(second);

            AudioClip three = AudioClip.CreateClip("three", 8, 3, 44100, false, false);
            three.SetData(Counting(10), 0);
            float[] threeRead = new float[12];
            three.GetData(threeRead, 0);
            Assert.AreEqual("1 2 3 4 5 6 7 8 9 0 0 0", Show(threeRead), "3 frames of 3 channels; the tenth float stays out");

            // Negative offsets and arrays shorter than a frame move nothing.
            float[] before = new float[16];
            stereo.GetData(before, 0);
            stereo.SetData(Counting(4), -1);
            stereo.SetData(new float[] { 9f }, 0);
            stereo.SetData(null, 0);
            stereo.GetData(read, 0);
            Assert.AreEqual(Show(before), Show(read), "unchanged");
            float[] untouched = { 5f, 5f, 5f, 5f };
            stereo.GetData(untouched, -2);
            stereo.GetData(null, 0);
            Assert.AreEqual(5f, untouched[0], "a negative offset copies nothing");
            Object.DestroyImmediate(stereo);
            Object.DestroyImmediate(three);
        }

        [Test]
        public static void TooMuchDataIsCutWithItsWarning()
        {
            AudioClip clip = AudioClip.CreateClip("st", 8, 2, 44100, false, false);
            string[] set = NativeFixtures.CaptureLog(() => clip.SetData(Counting(40), 0));
            Assert.AreEqual(1, AudioScene.CountEndingWith(set, "|Data too long to fit the audioclip: st. 12 sample(s) discarded"),
                            String.Join("\n", set));
            Assert.IsTrue(set[0].StartsWith("200|"), "a warning: " + set[0]);
            float[] read = new float[20];
            string[] get = NativeFixtures.CaptureLog(() => clip.GetData(read, 0));
            Assert.AreEqual(1, AudioScene.CountEndingWith(get, "|Data longer than the AudioClip: st. 8 sample(s) copied"),
                            String.Join("\n", get));
            Assert.AreEqual("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 0 0 0 0", Show(read), "the clip's 8 frames");
            Object.DestroyImmediate(clip);
        }

        [Test]
        public static void AClipWithoutChannelsMovesNothing()
        {
            AudioClip clip = AudioClip.CreateClip("none", 8, 0, 44100, false, false);
            Assert.AreEqual(0, clip.channels);
            clip.SetData(Counting(8), 0);
            float[] read = { 4f, 4f };
            clip.GetData(read, 0);
            Assert.AreEqual(4f, read[0], "nothing copied");
            Object.DestroyImmediate(clip);
        }

        private static int reads;
        private static int lastReadLength;
        private static int positions;
        private static int lastPosition = -1;

        private static void ReadHalves(float[] data)
        {
            Interlocked.Increment(ref reads);
            lastReadLength = data.Length;
            for (int i = 0; i < data.Length; i++)
                data[i] = 0.5f;
        }

        private static void MovedTo(int position)
        {
            Interlocked.Increment(ref positions);
            lastPosition = position;
        }

        [Test]
        public static void AReaderFillsAClipThatDoesNotStreamOnceAtCreation()
        {
            reads = 0;
            AudioClip clip = AudioClip.CreateClip("filled", 1000, 1, 44100, false, false, ReadHalves);
            Assert.IsTrue(reads > 0, "read at creation");
            int atCreation = reads;
            float[] data = new float[1000];
            clip.GetData(data, 0);
            Assert.AreEqual(0.5f, data[0]);
            Assert.AreEqual(0.5f, data[999]);
            AudioSource source = AudioScene.NewSource("Filled", clip);
            source.Play();
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(atCreation, reads, "not asked again while it plays");
            Object.DestroyImmediate(source.gameObject);
            Object.DestroyImmediate(clip);
        }

        [Test]
        public static void AStreamedClipAsksWhileItPlaysAndHearsOfItsPosition()
        {
            reads = 0;
            positions = 0;
            AudioClip clip = AudioClip.CreateClip("streamed", 44100, 2, 44100, false, true, ReadHalves, MovedTo);
            AudioSource source = AudioScene.NewSource("Streamed", clip);
            source.loop = true;
            source.Play();
            NativeFixtures.PlayFrames(3);
            Assert.IsTrue(reads > 0, "read while it plays");
            Assert.IsTrue(lastReadLength > 0 && lastReadLength % 2 == 0, "whole stereo frames: " + lastReadLength);
            source.timeSamples = 22050;
            NativeFixtures.PlayFrames(2);
            Assert.IsTrue(positions > 0, "told of its position");
            Assert.AreEqual(22050, lastPosition);
            string[] log = NativeFixtures.CaptureLog(() => clip.SetData(Counting(2), 0));
            Assert.AreEqual(1, AudioScene.CountEndingWith(log, "|Cannot set data on streamed sample"), String.Join("\n", log));
            Object.DestroyImmediate(source.gameObject);
            Object.DestroyImmediate(clip);
        }

        [Test]
        public static void WithoutCallbacksNothingIsAskedAndTheClipIsSilent()
        {
            AudioClip clip = AudioClip.CreateClip("silent", 44100, 1, 44100, false, true);
            FieldInfo[] fields = typeof(AudioClip).GetFields(BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.DeclaredOnly);
            Assert.AreEqual(2, fields.Length, "the two callback fields");
            Assert.AreEqual(typeof(AudioClip.PCMReaderCallback), fields[0].FieldType, "the reader first");
            Assert.AreEqual(typeof(AudioClip.PCMSetPositionCallback), fields[1].FieldType);
            foreach (FieldInfo field in fields)
                Assert.IsTrue(field.GetValue(clip) == null, field.Name + " is null");
            AudioSource source = AudioScene.NewSource("Silent", clip);
            source.Play();
            source.GetOutputData(64, 0);
            string[] log = NativeFixtures.CaptureLog(() => NativeFixtures.PlayFrames(3));
            Assert.IsTrue(AudioScene.AllZero(source.GetOutputData(1024, 0)), "silence");
            Assert.AreEqual(0, log.Length, String.Join("\n", log));
            Object.DestroyImmediate(source.gameObject);
            Object.DestroyImmediate(clip);
        }

        [Test]
        public static void AReaderThatThrowsIsLoggedAndNothingBreaks()
        {
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                AudioClip clip = AudioClip.CreateClip("throws", 64, 1, 44100, false, false,
                                                      data => { throw new InvalidOperationException("the reader broke"); });
                float[] read = new float[64];
                clip.GetData(read, 0);
                Assert.IsTrue(AudioScene.AllZero(read), "nothing was written");
                Object.DestroyImmediate(clip);
            });
            bool logged = false;
            foreach (string entry in log)
                logged |= entry.Contains("the reader broke");
            Assert.IsTrue(logged, String.Join("\n", log));
        }
    }
}
