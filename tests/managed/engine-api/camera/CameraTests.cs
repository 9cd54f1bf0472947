using System;
using OrrexEngine;
using OrrexEngineTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineCameraTests
{
    // The camera's settings, its lookups and its conversions from script,
    // on the running sample player.
    public class CameraTests
    {
        static Camera NewCamera(string name)
        {
            return new GameObject(name, typeof(Camera)).GetComponent<Camera>();
        }

        static bool Contains(string[] entries, string text)
        {
            foreach (string entry in entries)
                if (entry.Contains(text))
                    return true;
            return false;
        }

        [Test]
        public static void SettingsRoundTripAndTheAliasesReadTheSameFields()
        {
            Camera camera = NewCamera("Settings");
            camera.fov = 40f;
            Assert.AreEqual(40f, camera.fieldOfView, "fov writes fieldOfView");
            camera.nearClipPlane = 0.5f;
            Assert.AreEqual(0.5f, camera.near, "near reads nearClipPlane");
            camera.far = 200f;
            Assert.AreEqual(200f, camera.farClipPlane, "far writes farClipPlane");
            camera.isOrthographic = true;
            Assert.IsTrue(camera.orthographic, "isOrthographic writes orthographic");
            camera.orthographicSize = 3f;
            Assert.AreEqual(3f, camera.orthographicSize);
            camera.depth = 7f;
            Assert.AreEqual(7f, camera.depth);
            camera.cullingMask = 0x5;
            Assert.AreEqual(0x5, camera.cullingMask);
            camera.clearFlags = CameraClearFlags.Depth;
            Assert.AreEqual(CameraClearFlags.Depth, camera.clearFlags);
            camera.backgroundColor = new Color(0.25f, 0.5f, 0.75f, 1f);
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 1f), camera.backgroundColor);
            float fullWidth = camera.pixelWidth, fullHeight = camera.pixelHeight;
            Assert.AreEqual(new Rect(0f, 0f, fullWidth, fullHeight), camera.pixelRect);
            camera.rect = new Rect(0.5f, 0f, 0.5f, 1f);
            Assert.AreEqual(new Rect(0.5f, 0f, 0.5f, 1f), camera.rect);
            Assert.AreEqual(fullWidth * 0.5f, camera.pixelWidth, "half the width");
            Assert.AreEqual(fullHeight, camera.pixelHeight, "all of its height");
            Assert.IsTrue(Camera.GetScreenWidth() > 0f && Camera.GetScreenHeight() > 0f, "the screen's size");
            camera.transparencySortMode = TransparencySortMode.Orthographic;
            Assert.AreEqual(TransparencySortMode.Orthographic, camera.transparencySortMode);
            camera.depthTextureMode = DepthTextureMode.Depth;
            Assert.AreEqual(DepthTextureMode.Depth, camera.depthTextureMode);
            camera.useOcclusionCulling = false;
            Assert.IsFalse(camera.useOcclusionCulling, "occlusion culling off");
            camera.layerCullSpherical = true;
            Assert.IsTrue(camera.layerCullSpherical, "spherical layer culling");
            camera.aspect = 2f;
            Assert.AreEqual(2f, camera.aspect);
            camera.ResetAspect();
            Assert.AreEqual(camera.pixelWidth / camera.pixelHeight, camera.aspect, "the pixel rect's again");
            // Asked for, but only a render that finds HDR usable turns it on.
            camera.hdr = true;
            Assert.IsFalse(camera.hdr, "hdr before a render");
            Assert.IsTrue(camera.IsFiltered(null), "IsFiltered");
            Object.DestroyImmediate(camera.gameObject);
        }

        [Test]
        public static void MainIsTheFirstEnabledTaggedCameraAndAllCamerasListsThemAll()
        {
            Camera disabled = NewCamera("Disabled");
            disabled.tag = "MainCamera";
            disabled.enabled = false;
            Camera tagged = NewCamera("Tagged");
            tagged.tag = "MainCamera";
            Assert.IsTrue(Camera.main == tagged, "the enabled tagged camera");
            Assert.IsTrue(Camera.mainCamera == tagged, "mainCamera is main");

            Camera[] all = Camera.allCameras;
            Assert.IsTrue(Array.IndexOf(all, tagged) >= 0, "the enabled camera is listed");
            Assert.IsTrue(Array.IndexOf(all, disabled) < 0, "the disabled one is not");
            Object.DestroyImmediate(tagged.gameObject);
            Object.DestroyImmediate(disabled.gameObject);
        }

        [Test]
        public static void LayerCullDistancesTakeExactlyThirtyTwoFloats()
        {
            Camera camera = NewCamera("Layers");
            float[] distances = new float[32];
            distances[3] = 12f;
            camera.layerCullDistances = distances;
            Assert.AreEqual(12f, camera.layerCullDistances[3]);
            Assert.AreEqual(32, camera.layerCullDistances.Length);
            Assert.Throws<NullReferenceException>(() => camera.layerCullDistances = null);
            Object.DestroyImmediate(camera.gameObject);
            // The array is judged before the camera.
            OrrexException wrong = Assert.Throws<OrrexException>(() => camera.layerCullDistances = new float[31]);
            Assert.AreEqual(" Array needs to contain exactly 32 floats for layerCullDistances.", wrong.Message);
            Assert.Throws<NullReferenceException>(() => { Color c = camera.backgroundColor; });
        }

        [Test]
        public static void PointsConvertBackAndForthAndRaysIgnoreDepth()
        {
            Camera camera = NewCamera("Converter");
            camera.transform.position = new Vector3(1f, 2f, -10f);
            Vector3 world = new Vector3(2f, 3f, 5f);
            Vector3 screen = camera.WorldToScreenPoint(world);
            MathAssert.Near(world, camera.ScreenToWorldPoint(screen), 1e-3f, "screen and back");
            Vector3 viewport = camera.WorldToViewportPoint(world);
            MathAssert.Near(world, camera.ViewportToWorldPoint(viewport), 1e-3f, "viewport and back");
            MathAssert.Near(viewport, camera.ScreenToViewportPoint(screen), 1e-4f, "screen to viewport");
            MathAssert.Near(screen, camera.ViewportToScreenPoint(viewport), 1e-2f, "viewport to screen");

            Ray near = camera.ViewportPointToRay(new Vector3(0.5f, 0.5f, 0f));
            Ray deep = camera.ViewportPointToRay(new Vector3(0.5f, 0.5f, 9f));
            MathAssert.Near(near.origin, deep.origin, 1e-6f, "same origin");
            MathAssert.Near(near.direction, deep.direction, 1e-6f, "same direction");
            MathAssert.Near(new Vector3(0f, 0f, 1f), near.direction, 1e-5f, "down the view");
            Ray fromScreen = camera.ScreenPointToRay(new Vector3(screen.x, screen.y, 0f));
            MathAssert.Near((world - fromScreen.origin).normalized, fromScreen.direction, 1e-4f, "towards the point");
            Object.DestroyImmediate(camera.gameObject);
        }

        [Test]
        public static void MatricesCanBeFixedAndResetToTheCamerasOwn()
        {
            Camera camera = NewCamera("Matrices");
            Matrix4x4 implicitProjection = camera.projectionMatrix;
            Matrix4x4 fixedProjection = Matrix4x4.Ortho(-1f, 1f, -1f, 1f, 0.1f, 10f);
            camera.projectionMatrix = fixedProjection;
            Assert.AreEqual(fixedProjection, camera.projectionMatrix);
            camera.fieldOfView = 90f;
            Assert.AreEqual(fixedProjection, camera.projectionMatrix, "settings no longer reach it");
            camera.fieldOfView = 60f;
            camera.ResetProjectionMatrix();
            Assert.AreEqual(implicitProjection, camera.projectionMatrix);

            camera.transform.position = new Vector3(0f, 0f, -5f);
            Matrix4x4 view = camera.worldToCameraMatrix;
            MathAssert.Near(new Vector3(0f, 0f, -5f), camera.cameraToWorldMatrix.MultiplyPoint(Vector3.zero), 1e-5f,
                "the camera's position");
            camera.worldToCameraMatrix = Matrix4x4.identity;
            Assert.AreEqual(Matrix4x4.identity, camera.worldToCameraMatrix);
            camera.ResetWorldToCameraMatrix();
            Assert.AreEqual(view, camera.worldToCameraMatrix);
            Assert.AreEqual(Vector3.zero, camera.velocity);
            Object.DestroyImmediate(camera.gameObject);
        }

        [Test]
        public static void CopyFromTakesThePoseAndSettingsAndANullSourceIsLogged()
        {
            Camera source = NewCamera("Source");
            source.transform.position = new Vector3(4f, 5f, 6f);
            source.fieldOfView = 33f;
            source.backgroundColor = Color.red;
            Camera copy = NewCamera("Copy");
            copy.CopyFrom(source);
            MathAssert.Near(new Vector3(4f, 5f, 6f), copy.transform.position, 1e-5f, "the pose");
            Assert.AreEqual(33f, copy.fieldOfView);
            Assert.AreEqual(Color.red, copy.backgroundColor);

            string[] log = NativeFixtures.CaptureLog(() => copy.CopyFrom(null));
            Assert.IsTrue(Contains(log, "Camera to copy from must not be null"), String.Join("\n", log));
            Assert.AreEqual(33f, copy.fieldOfView, "unchanged");
            Object.DestroyImmediate(source.gameObject);
            Object.DestroyImmediate(copy.gameObject);
        }

        [Test]
        public static void ACameraRenderedOnRequestIsCurrentOnlyWhileItDraws()
        {
            Camera camera = NewCamera("OnRequest");
            camera.Render();
            camera.RenderDontRestore();
            camera.DoClear();
            Camera.SetupCurrent(camera);
            Assert.IsTrue(Camera.current == camera, "set up as current");
            Camera.SetupCurrent(null);
            Assert.IsTrue(Camera.current == null, "none after SetupCurrent(null)");
            Object.DestroyImmediate(camera.gameObject);
        }
    }
}
