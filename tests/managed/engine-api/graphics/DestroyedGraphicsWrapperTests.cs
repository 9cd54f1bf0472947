using System;
using System.Collections.Generic;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // Every instance member of the graphics classes, and the camera and
    // renderer members that take them, called on a wrapper whose object is
    // gone: NullReferenceException with an empty message, except the members
    // that resolve nothing. Arguments are live objects, so the wrapper itself
    // is what is missing.
    public class DestroyedGraphicsWrapperTests
    {
        private static readonly string[] resolveNothing = {
            // Size setters of textures that cannot be resized raise before looking.
            "Texture.set_width", "Texture.set_height",
            "RenderTexture.set_isPowerOfTwo", "RenderTexture.SetColorNoOp",
            "RenderTexture.get_colorBuffer", "RenderTexture.get_depthBuffer",
            "RenderTexture.GetColorBuffer", "RenderTexture.GetDepthBuffer",
            // No half-texel offset on this device, so the texture is not looked at.
            "RenderTexture.GetTexelOffset", "RenderTexture.Internal_GetTexelOffset",
        };

        private static readonly string[] cameraMembers = {
            "get_targetTexture", "set_targetTexture", "RenderWithShader", "SetReplacementShader", "RenderToCubemap",
            "Internal_RenderToCubemapTexture", "Internal_RenderToCubemapRT",
        };

        private static readonly string[] rendererMembers = {
            "get_material", "set_material", "get_materials", "set_materials", "get_sharedMaterial", "set_sharedMaterial",
            "get_sharedMaterials", "set_sharedMaterials", "SetPropertyBlock", "Render",
        };

        private static Dictionary<Type, object> liveArguments;

        private static object Argument(Type type)
        {
            if (type.IsByRef)
                type = type.GetElementType();
            if (type == typeof(string))
                return "_Color";
            object live;
            if (liveArguments.TryGetValue(type, out live))
                return live;
            if (type.IsArray)
                return Array.CreateInstance(type.GetElementType(), 0);
            return type.IsValueType ? Activator.CreateInstance(type) : null;
        }

        private static string Describe(Type type, MethodInfo method)
        {
            List<string> parameters = new List<string>();
            foreach (ParameterInfo parameter in method.GetParameters())
                parameters.Add(parameter.ParameterType.Name);
            return type.Name + "." + method.Name + "(" + String.Join(", ", parameters.ToArray()) + ")";
        }

        // The exception the call raised, or null.
        private static Exception Call(object target, MethodInfo method)
        {
            ParameterInfo[] parameters = method.GetParameters();
            object[] arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; i++)
                arguments[i] = Argument(parameters[i].ParameterType);
            try
            {
                method.Invoke(target, arguments);
            }
            catch (TargetInvocationException e)
            {
                return e.InnerException;
            }
            return null;
        }

        [Test]
        public static void EveryMemberOfADestroyedGraphicsWrapperRaisesOrResolvesNothing()
        {
            GraphicsFixtures.EnableRenderTextures();
            Material liveMaterial = GraphicsTestKit.NewMaterial("Live");
            liveArguments = new Dictionary<Type, object>();
            liveArguments[typeof(Material)] = liveMaterial;
            liveArguments[typeof(Shader)] = liveMaterial.shader;
            liveArguments[typeof(Texture)] = new Texture2D(2, 2);
            liveArguments[typeof(Texture2D)] = liveArguments[typeof(Texture)];
            liveArguments[typeof(Cubemap)] = new Cubemap(4, 5, false);
            RenderTexture liveCube = new RenderTexture(16, 16, 16);
            liveCube.isCubemap = true;
            liveArguments[typeof(RenderTexture)] = liveCube;
            liveArguments[typeof(MaterialPropertyBlock)] = new MaterialPropertyBlock();
            liveArguments[typeof(Material[])] = new Material[] { liveMaterial };
            // Render looks for a current pass before the renderer.
            Assert.IsTrue(liveMaterial.SetPass(0), "a pass is current");

            Dictionary<Type, object> wrappers = new Dictionary<Type, object>();
            Texture2D texture = new Texture2D(2, 2);
            Cubemap cube = new Cubemap(4, 5, false);
            RenderTexture renderTexture = new RenderTexture(8, 8, 0);
            Material material = GraphicsTestKit.NewMaterial("Gone");
            Shader shader = new Material(GraphicsTestKit.PlainShader).shader;
            GameObject gameObject = new GameObject("Gone", typeof(Camera));
            Camera camera = gameObject.GetComponent<Camera>();
            Renderer renderer = (Renderer)gameObject.AddComponent("MeshRenderer");
            foreach (Object gone in new Object[] { texture, cube, renderTexture, material, shader })
                Object.DestroyImmediate(gone);
            Object.DestroyImmediate(gameObject);
            wrappers[typeof(Texture)] = texture;
            wrappers[typeof(Texture2D)] = texture;
            wrappers[typeof(Cubemap)] = cube;
            wrappers[typeof(RenderTexture)] = renderTexture;
            wrappers[typeof(Material)] = material;
            wrappers[typeof(Shader)] = shader;
            wrappers[typeof(Camera)] = camera;
            wrappers[typeof(Renderer)] = renderer;

            List<string> wrong = new List<string>();
            int called = 0;
            BindingFlags flags = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            foreach (KeyValuePair<Type, object> pair in wrappers)
            {
                foreach (MethodInfo method in pair.Key.GetMethods(flags))
                {
                    if (pair.Key == typeof(Camera) && Array.IndexOf(cameraMembers, method.Name) < 0)
                        continue;
                    if (pair.Key == typeof(Renderer) && Array.IndexOf(rendererMembers, method.Name) < 0)
                        continue;
                    string described = Describe(pair.Key, method);
                    Exception raised = Call(pair.Value, method);
                    called++;
                    if (Array.IndexOf(resolveNothing, pair.Key.Name + "." + method.Name) >= 0)
                    {
                        if (raised != null && !(raised.GetType() == typeof(Exception) && pair.Key == typeof(Texture)))
                            wrong.Add(described + " raised " + raised.GetType().Name + ": " + raised.Message);
                    }
                    else if (!(raised is NullReferenceException) || raised.Message != "")
                    {
                        wrong.Add(described + (raised == null ? " raised nothing" : " raised " + raised.GetType().Name + ": " + raised.Message));
                    }
                }
            }
            GraphicsFixtures.ForgetScriptSetPass();
            Assert.AreEqual("", String.Join("\n", wrong.ToArray()));
            Assert.IsTrue(called > 120, "every member was called (" + called + ")");
        }

        [Test]
        public static void EveryMemberOfAReleasedPropertyBlockRaisesItsMessage()
        {
            liveArguments = new Dictionary<Type, object>();
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            MethodInfo destroy = typeof(MaterialPropertyBlock).GetMethod("DestroyBlock", BindingFlags.Instance | BindingFlags.NonPublic);
            destroy.Invoke(block, null);
            GC.SuppressFinalize(block);
            List<string> wrong = new List<string>();
            int called = 0;
            BindingFlags flags = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            foreach (MethodInfo method in typeof(MaterialPropertyBlock).GetMethods(flags))
            {
                // The finaliser and the two calls of the block's own life.
                if (method.Name == "Finalize" || method.Name == "InitBlock" || method.Name == "DestroyBlock")
                    continue;
                Exception raised = Call(block, method);
                called++;
                if (!(raised is NullReferenceException) || raised.Message != "The MaterialPropertyBlock has been released.")
                    wrong.Add(Describe(typeof(MaterialPropertyBlock), method) + (raised == null ? " raised nothing" : " raised " + raised.GetType().Name + ": " + raised.Message));
            }
            Assert.AreEqual("", String.Join("\n", wrong.ToArray()));
            Assert.IsTrue(called >= 12, "every member was called (" + called + ")");
        }
    }
}
