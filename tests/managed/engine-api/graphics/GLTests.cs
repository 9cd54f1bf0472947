using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGraphicsTests
{
    // Immediate mode from script on the recording device: the primitive
    // modes, the three matrix stacks, the clears and the matrix loads.
    public class GLTests
    {
        static Matrix4x4 Numbered(float start)
        {
            Matrix4x4 m = new Matrix4x4();
            for (int i = 0; i < 16; i++)
                m[i] = start + i;
            return m;
        }

        static void Same(Matrix4x4 expected, Matrix4x4 actual, string what)
        {
            for (int i = 0; i < 16; i++)
                Assert.IsTrue(Math.Abs(expected[i] - actual[i]) < 1e-5f,
                    what + ": element " + i + " " + actual[i] + ", expected " + expected[i]);
        }

        static Matrix4x4 World()
        {
            Matrix4x4 world, view;
            GraphicsFixtures.GetDeviceMatrices(out world, out view);
            return world;
        }

        static Matrix4x4 View()
        {
            Matrix4x4 world, view;
            GraphicsFixtures.GetDeviceMatrices(out world, out view);
            return view;
        }

        static Matrix4x4 Projection()
        {
            Matrix4x4 projection;
            GraphicsFixtures.GetDeviceProjection(out projection);
            return projection;
        }

        // The view first: setting it resets the world matrix.
        static void Load(float n)
        {
            GL.modelview = Numbered(100f * n);
            GL.MultMatrix(Numbered(100f * n + 20f));
            GL.LoadProjectionMatrix(Numbered(100f * n + 40f));
        }

        static void Loaded(float n, string what)
        {
            Same(Numbered(100f * n), View(), what + ", view");
            Same(Numbered(100f * n + 20f), World(), what + ", world");
            Same(Numbered(100f * n + 40f), Projection(), what + ", projection");
        }

        [Test]
        public static void BeginMapsTheFourModesAndRaisesForAnyOther()
        {
            int[,] modes = { { GL.TRIANGLES, 0 }, { GL.TRIANGLE_STRIP, 1 }, { GL.QUADS, 2 }, { GL.LINES, 3 } };
            for (int i = 0; i < modes.GetLength(0); i++)
            {
                GL.Begin(modes[i, 0]);
                GL.Color(new Color(1f, 0.5f, 0f, 1f));
                GL.TexCoord2(0.25f, 0.75f);
                GL.MultiTexCoord2(1, 0.5f, 0.5f);
                GL.Vertex3(1f, 2f, 3f);
                GL.End();
                Assert.AreEqual(modes[i, 1].ToString(), GraphicsFixtures.LastDeviceCall("ImmediateBegin"), "mode " + modes[i, 0]);
            }
            Assert.AreEqual("1 0.5 0 1", GraphicsFixtures.LastDeviceCall("ImmediateColor"));
            Assert.AreEqual("0.25 0.75 0", GraphicsFixtures.LastDeviceCall("ImmediateTexCoordAll"), "z 0 for TexCoord2");
            Assert.AreEqual("1 0.5 0.5 0", GraphicsFixtures.LastDeviceCall("ImmediateTexCoord"), "z 0 for MultiTexCoord2");
            Assert.AreEqual("1 2 3", GraphicsFixtures.LastDeviceCall("ImmediateVertex"));
            GL.TexCoord(new Vector3(1f, 2f, 3f));
            GL.MultiTexCoord(2, new Vector3(4f, 5f, 6f));
            GL.Vertex(new Vector3(7f, 8f, 9f));
            Assert.AreEqual("1 2 3", GraphicsFixtures.LastDeviceCall("ImmediateTexCoordAll"));
            Assert.AreEqual("2 4 5 6", GraphicsFixtures.LastDeviceCall("ImmediateTexCoord"));
            Assert.AreEqual("7 8 9", GraphicsFixtures.LastDeviceCall("ImmediateVertex"));

            foreach (int mode in new int[] { 2, 0, 3, 6, -1 })
            {
                GraphicsFixtures.ClearDeviceCalls();
                OrrexException raised = Assert.Throws<OrrexException>(() => GL.Begin(mode));
                Assert.AreEqual("Invalid mode for GL.Begin", raised.Message, "mode " + mode);
                Assert.AreEqual(0, GraphicsFixtures.DeviceCallCount("ImmediateBegin"), "nothing begun for " + mode);
            }
        }

        [Test]
        public static void FifteenSavesFitAndPoppingRestoresThemInReverse()
        {
            for (int n = 0; n < 15; n++)
            {
                Load(n);
                string[] quiet = NativeFixtures.CaptureLog(GL.PushMatrix);
                GraphicsTestKit.NothingLogged(quiet, "push " + (n + 1));
            }
            Load(15);
            string[] full = NativeFixtures.CaptureLog(GL.PushMatrix);
            Assert.AreEqual(3, GraphicsTestKit.Count(full, "Matrix stack full depth reached"), "the 16th push, once per stack");
            Loaded(15, "a full push changes nothing on the device");

            for (int n = 14; n >= 0; n--)
            {
                string[] quiet = NativeFixtures.CaptureLog(GL.PopMatrix);
                GraphicsTestKit.NothingLogged(quiet, "pop to " + n);
                Loaded(n, "pop to " + n);
            }
            Load(20);
            string[] empty = NativeFixtures.CaptureLog(GL.PopMatrix);
            Assert.AreEqual(3, GraphicsTestKit.Count(empty, "Matrix stack empty"), "the 16th pop, once per stack");
            Loaded(0, "an underflowing pop still loads the bottom entries");
        }

        [Test]
        public static void MultMatrixReplacesTheWorldMatrix()
        {
            Matrix4x4 m = Matrix4x4.TRS(new Vector3(1f, 2f, 3f), Quaternion.identity, new Vector3(2f, 2f, 2f));
            GL.LoadIdentity();
            Same(Matrix4x4.identity, View(), "LoadIdentity loads the view");
            GL.MultMatrix(m);
            GL.MultMatrix(m);
            Same(m, World(), "not m x m");
            Same(m, GL.modelview, "the view is the identity");
        }

        [Test]
        public static void ClearTakesColourAndDepthWithStencilApart()
        {
            Color c = new Color(0.25f, 0.5f, 0.75f, 1f);
            object[,] cases = { { true, false, "6" }, { false, true, "1" }, { true, true, "7" }, { false, false, "0" } };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                GL.Clear((bool)cases[i, 0], (bool)cases[i, 1], c);
                string[] arguments = GraphicsFixtures.LastDeviceCall("Clear").Split(' ');
                string what = "depth " + cases[i, 0] + ", colour " + cases[i, 1];
                Assert.AreEqual(cases[i, 2], arguments[0], what + ": the flags");
                Assert.AreEqual("0.25 0.5 0.75 1 1 0", String.Join(" ", arguments, 1, 6), what + ": colour, depth 1, stencil 0");
            }
        }

        [Test]
        public static void PixelMatricesAndTheStateReset()
        {
            Load(3);
            GraphicsFixtures.ClearDeviceCalls();
            GL.LoadPixelMatrix();
            Assert.AreEqual(0, GraphicsFixtures.DeviceCallCount("SetProjectionMatrix"), "no current camera: nothing");
            Loaded(3, "no current camera");

            GL.LoadPixelMatrix(0f, 480f, 0f, 320f);
            Matrix4x4 pixels = Matrix4x4.identity;
            pixels.m00 = 2f / 480f;
            pixels.m11 = 2f / 320f;
            pixels.m22 = -2f / 101f;
            pixels.m03 = -1f;
            pixels.m13 = -1f;
            pixels.m23 = -99f / 101f;
            Same(pixels, Projection(), "the rectangle's orthographic matrix, near -1, far 100");
            Same(Matrix4x4.identity, View(), "and the identity view");

            Load(4);
            GraphicsFixtures.ClearDeviceCalls();
            GL.InvalidateState();
            Assert.AreEqual(1, GraphicsFixtures.DeviceCallCount("InvalidateState"), "the device reset");
            Loaded(4, "the matrices survive the reset");

            Matrix4x4 projection = Numbered(1f);
            Same(projection, GL.GetGPUProjectionMatrix(projection, true), "unchanged with OpenGL conventions");
            GL.SetRevertBackfacing(true);
            Assert.AreEqual("1", GraphicsFixtures.LastDeviceCall("SetUserBackfaceMode"));
            GL.SetRevertBackfacing(false);
            GL.Viewport(new Rect(1f, 2f, 30f, 40f));
            Assert.AreEqual(1, GraphicsFixtures.DeviceCallCount("SetViewport"), "the viewport");
            GL.ClearWithSkybox(true, null);
            GL.IssuePluginEvent(5);
        }
    }
}
