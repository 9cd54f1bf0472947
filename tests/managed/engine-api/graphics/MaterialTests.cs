using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // Materials and shaders from script: properties by name, the queue, passes
    // made current, interpolation, keywords and the global properties.
    public class MaterialTests
    {
        [Test]
        public static void PropertiesRoundTripByNameAndTheShortcutsNameTheirProperties()
        {
            Material material = GraphicsTestKit.NewMaterial("Props");
            Assert.AreEqual("Tests/Tint", material.shader.name);
            Assert.AreEqual(1, material.passCount);
            Assert.IsTrue(material.HasProperty("_Cutoff"), "declared");
            Assert.IsFalse(material.HasProperty("_Nothing"), "not declared");
            Assert.IsFalse(material.HasProperty(null), "no name");

            material.color = new Color(0.25f, 0.5f, 0.75f, 1f);
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 1f), material.GetColor("_Color"), "color is _Color");
            material.SetVector("_Color", new Vector4(2f, -1f, 0.5f, 7f));
            Assert.AreEqual(new Vector4(2f, -1f, 0.5f, 7f), material.GetVector("_Color"), "unclamped");
            material.SetFloat("_Cutoff", 0.125f);
            Assert.AreEqual(0.125f, material.GetFloat("_Cutoff"));
            Assert.AreEqual(0f, material.GetFloat("_Nothing"), "no such float");
            Matrix4x4 matrix = Matrix4x4.TRS(new Vector3(1f, 2f, 3f), Quaternion.identity, Vector3.one);
            material.SetMatrix("_Placement", matrix);
            Assert.AreEqual(matrix, material.GetMatrix("_Placement"));

            Texture2D texture = new Texture2D(2, 2);
            material.mainTexture = texture;
            Assert.IsTrue(material.GetTexture("_MainTex") == texture, "mainTexture is _MainTex");
            material.mainTextureOffset = new Vector2(0.5f, 0.25f);
            material.mainTextureScale = new Vector2(2f, 3f);
            Assert.AreEqual(new Vector2(0.5f, 0.25f), material.GetTextureOffset("_MainTex"));
            Assert.AreEqual(new Vector2(2f, 3f), material.GetTextureScale("_MainTex"));
            Texture2D gone = new Texture2D(2, 2);
            Object.DestroyImmediate(gone);
            material.SetTexture("_MainTex", gone);
            Assert.IsTrue(material.mainTexture == null, "a destroyed texture clears the property");
            material.SetTexture("_MainTex", texture);
            material.SetTexture("_MainTex", null);
            Assert.IsTrue(material.mainTexture == null, "null clears it too");

            Assert.AreEqual("Tinted", material.GetTag("Kind", true));
            Assert.AreEqual("", material.GetTag("Missing", true), "the empty default");
            Assert.AreEqual("fallback", material.GetTag("Missing", false, "fallback"));

            Material copy = new Material(material);
            Assert.AreEqual(0.125f, copy.GetFloat("_Cutoff"), "a copy keeps the values");
            Assert.IsTrue(copy.shader == material.shader, "and the shader");
            Object.DestroyImmediate(texture);
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(copy);
        }

        [Test]
        public static void TheScriptQueueOutlivesAShaderChange()
        {
            Material material = GraphicsTestKit.NewMaterial("Queued");
            Assert.AreEqual(2000, material.renderQueue, "the shader's Geometry queue");
            material.renderQueue = 3000;
            Assert.AreEqual(3000, material.renderQueue);
            Shader other = new Material(GraphicsTestKit.PlainShader).shader;
            Assert.AreEqual(3000, other.renderQueue, "the other shader is Transparent");
            material.renderQueue = 2500;
            material.shader = other;
            Assert.IsTrue(material.shader == other, "changed");
            Assert.AreEqual(2500, material.renderQueue, "the script's queue stays");
            Object.DestroyImmediate(material);
        }

        [Test]
        public static void APassMadeCurrentIsRecordedAndMissingPassesAreRefused()
        {
            Material material = GraphicsTestKit.NewMaterial("M");
            GraphicsFixtures.ForgetScriptSetPass();
            foreach (int pass in new int[] { -1, 1 })
            {
                bool result = true;
                string[] log = NativeFixtures.CaptureLog(() => result = material.SetPass(pass));
                Assert.IsFalse(result, "pass " + pass);
                GraphicsTestKit.Logged(log, "Trying to access pass " + pass + ", but material 'M' subshader (0) has only 1 valid passes.", "pass " + pass);
                Assert.IsTrue(GraphicsFixtures.ScriptSetPassShader() == null, "nothing recorded for pass " + pass);
            }
            Assert.IsTrue(material.SetPass(0), "the pass exists");
            Assert.IsTrue(GraphicsFixtures.ScriptSetPassShader() == material.shader, "its shader is recorded");
            GraphicsFixtures.ForgetScriptSetPass();
            Object.DestroyImmediate(material);
        }

        [Test]
        public static void LerpClampsItsFractionAndCopyingNeedsASource()
        {
            Material start = GraphicsTestKit.NewMaterial("Start");
            start.color = new Color(0f, 0f, 0f, 0f);
            start.SetFloat("_Cutoff", 0f);
            Material end = GraphicsTestKit.NewMaterial("End");
            end.color = new Color(1f, 0.5f, 1f, 1f);
            end.SetFloat("_Cutoff", 1f);
            Material blend = GraphicsTestKit.NewMaterial("Blend");
            blend.Lerp(start, end, 0.5f);
            Assert.AreEqual(new Color(0.5f, 0.25f, 0.5f, 0.5f), blend.color, "half way");
            Assert.AreEqual(0.5f, blend.GetFloat("_Cutoff"));
            blend.Lerp(start, end, 1.5f);
            Assert.AreEqual(end.color, blend.color, "past the end: the end values");
            Assert.AreEqual(1f, blend.GetFloat("_Cutoff"));
            blend.Lerp(start, end, -1f);
            Assert.AreEqual(start.color, blend.color, "before the start: the start values");
            Assert.AreEqual(0f, blend.GetFloat("_Cutoff"));
            Assert.Throws<NullReferenceException>(() => blend.Lerp(null, end, 0.5f));

            string[] log = NativeFixtures.CaptureLog(() => blend.CopyPropertiesFromMaterial(null));
            GraphicsTestKit.Logged(log, "Trying to copy properties from null material.", "a null source");
            Assert.AreEqual(start.color, blend.color, "nothing copied");
            blend.CopyPropertiesFromMaterial(end);
            Assert.AreEqual(end.color, blend.color, "copied");
            Object.DestroyImmediate(start);
            Object.DestroyImmediate(end);
            Object.DestroyImmediate(blend);
        }

        [Test]
        public static void BadSourcesGiveTheErrorShaderOrRaise()
        {
            // The parser reports on the console ("Unsupported: ..."); the material draws with the error shader.
            Material broken = new Material("not a shader");
            Assert.IsTrue(broken.shader != null, "a shader all the same");
            Assert.IsFalse(broken.shader.isSupported, "the error shader");
            Assert.AreEqual(0f, broken.GetFloat("_Cutoff"), "with no properties");
            Material.Create(GraphicsTestKit.PlainShader);
            Assert.Throws<NullReferenceException>(() => new Material((Shader)null));
            Assert.Throws<NullReferenceException>(() => new Material((Material)null));
            Object.DestroyImmediate(broken);
        }

        [Test]
        public static void PropertyIDsAndTheGlobalSheet()
        {
            Assert.AreEqual(-1, Shader.PropertyToID(null));
            int id = Shader.PropertyToID("_GfxTestName");
            Assert.AreEqual(id, Shader.PropertyToID("_GfxTestName"), "one name, one ID");
            Assert.IsTrue(id != Shader.PropertyToID("_GfxTestOther"), "another name, another ID");
            Assert.AreEqual(Shader.PropertyToID(new string('x', 300)), Shader.PropertyToID(new string('x', 300)), "a long name");
            // Names that differ only in units the name cache does not hash
            // share its slot; each must keep its own ID, in turn and when
            // built at run time (another string object, the same text).
            int first = Shader.PropertyToID("_abcd");
            int second = Shader.PropertyToID("_abXd");
            Assert.IsTrue(first != second, "names sharing a cache slot");
            Assert.AreEqual(first, Shader.PropertyToID("_abcd"));
            Assert.AreEqual(second, Shader.PropertyToID("_abXd"));
            Assert.AreEqual(first, Shader.PropertyToID(string.Concat("_ab", "cd")));
            Assert.IsTrue(Shader.PropertyToID("") != first, "the empty name");
            Assert.AreEqual(Shader.PropertyToID(""), Shader.PropertyToID(""));

            Assert.Throws<NullReferenceException>(() => Shader.SetGlobalTexture("_GfxTestTexture", null));
            Texture2D texture = new Texture2D(2, 2);
            Shader.SetGlobalTexture("_GfxTestTexture", texture);
            string[] log = NativeFixtures.CaptureLog(() => {
                Shader.SetGlobalTexGenMode("_GfxTestTexture", 1);
                Shader.SetGlobalTextureMatrixName("_GfxTestTexture", "_GfxTestMatrix");
                Shader.SetGlobalTexGenMode("_GfxNoTexture", 2);
                Shader.SetGlobalTextureMatrixName("_GfxNoTexture", null);
                Shader.SetGlobalFloat("_GfxTestFloat", 2f);
                Shader.SetGlobalColor("_GfxTestColor", Color.red);
                Shader.SetGlobalVector("_GfxTestColor", new Vector4(1f, 2f, 3f, 4f));
                Shader.SetGlobalMatrix("_GfxTestMatrix", Matrix4x4.identity);
                Shader.WarmupAllShaders();
            });
            GraphicsTestKit.NothingLogged(log, "the global setters");

            Assert.IsTrue(Shader.Find("No/Such") == null, "not found");
            Assert.IsTrue(Shader.Find(null) == null, "no name");
            Shader shader = GraphicsTestKit.NewMaterial("Lod").shader;
            Assert.IsTrue(shader.isSupported, "supported");
            shader.maximumLOD = 150;
            Assert.AreEqual(150, shader.maximumLOD);
            int global = Shader.globalMaximumLOD;
            Shader.globalMaximumLOD = 300;
            Assert.AreEqual(300, Shader.globalMaximumLOD);
            Shader.globalMaximumLOD = global;
            Object.DestroyImmediate(texture);
        }

        // A copy of the text in a new string object, as names built at run
        // time arrive.
        static string Copy(string text)
        {
            return new string(text.ToCharArray());
        }

        [Test]
        public static void PropertyIDsFollowTheNamesText()
        {
            // Case and units past ASCII are part of the name; around 22 units
            // the look-up's caches stop keeping names.
            string[] names = {
                "_Cutoff", "_cutoff", "_CUTOFF", "_Cutoff\u00E9", "_Cutoffe\u0301", "_\u00C4", "_\u00E4", "_\u4E2D\u6587",
                "_\uD83D\uDE00", "", new string('p', 21), new string('p', 22), new string('p', 23), new string('p', 24),
                new string('p', 25), new string('p', 21) + "\u00E9", new string('p', 22) + "\u00E9",
            };
            int[] ids = new int[names.Length];
            for (int i = 0; i < names.Length; i++)
            {
                ids[i] = Shader.PropertyToID(names[i]);
                for (int j = 0; j < i; j++)
                    Assert.IsTrue(ids[i] != ids[j], "'" + names[i] + "' and '" + names[j] + "'");
            }
            for (int turn = 0; turn < 2; turn++)
                for (int i = 0; i < names.Length; i++)
                {
                    Assert.AreEqual(ids[i], Shader.PropertyToID(names[i]), "again: '" + names[i] + "'");
                    Assert.AreEqual(ids[i], Shader.PropertyToID(Copy(names[i])), "a copy: '" + names[i] + "'");
                }

            // The shader's parser named its properties natively: the same IDs.
            Material material = GraphicsTestKit.NewMaterial("Names");
            Assert.IsTrue(material.HasProperty(Copy("_Cutoff")), "declared, by a copy");
            Assert.IsFalse(material.HasProperty("_cutoff"), "another case");
            material.SetFloat(Copy("_Cutoff"), 0.375f);
            Assert.AreEqual(0.375f, material.GetFloat("_Cutoff"), "set by a copy, read by the literal");

            // A collection leaves new strings where dead ones lay: each must
            // still get the ID of its own text, never of the text before it.
            var idOfText = new System.Collections.Generic.Dictionary<string, int>();
            var textOfID = new System.Collections.Generic.Dictionary<int, string>();
            for (int round = 0; round < 12; round++)
            {
                for (int i = 0; i < 48; i++)
                {
                    string name = string.Concat("_Gc", (round % 4).ToString(), "_", i.ToString());
                    int id = Shader.PropertyToID(name);
                    Assert.AreEqual(id, Shader.PropertyToID(name), "twice: " + name);
                    string owner;
                    if (textOfID.TryGetValue(id, out owner))
                        Assert.AreEqual(owner, name, "one ID for two texts");
                    textOfID[id] = name;
                    int known;
                    if (idOfText.TryGetValue(name, out known))
                        Assert.AreEqual(known, id, "one text, two IDs: " + name);
                    idOfText[name] = id;
                }
                GC.Collect();
            }
            Object.DestroyImmediate(material);
        }

        [Test]
        public static void KeywordsAreBitsOfOneMaskOfSixtyFour()
        {
            long before = GraphicsFixtures.ShaderKeywordMask();
            Shader.EnableKeyword("GFX_TEST_ON");
            long on = GraphicsFixtures.ShaderKeywordMask();
            Assert.IsTrue(on != before, "a bit is set");
            Shader.EnableKeyword("GFX_TEST_ON");
            Assert.AreEqual(on, GraphicsFixtures.ShaderKeywordMask(), "twice is once");
            Shader.DisableKeyword("GFX_TEST_ON");
            Assert.AreEqual(before, GraphicsFixtures.ShaderKeywordMask(), "disabling restores the mask");

            // Fill the 64 names, then one more.
            long mask = before;
            int named = 0;
            for (int i = 0; i < 64; i++)
            {
                Shader.EnableKeyword("GFX_TEST_" + i);
                long now = GraphicsFixtures.ShaderKeywordMask();
                if (now != mask)
                    named++;
                mask = now;
            }
            Assert.IsTrue(named > 0 && named < 64, "the built-in names take the first bits (" + named + " new)");
            Shader.EnableKeyword("GFX_TEST_EXTRA");
            Assert.AreEqual(mask, GraphicsFixtures.ShaderKeywordMask(), "a name past 64 changes nothing");
            Shader.DisableKeyword("GFX_TEST_EXTRA");
            Assert.AreEqual(mask, GraphicsFixtures.ShaderKeywordMask(), "nor does disabling it");
            for (int i = 0; i < 64; i++)
                Shader.DisableKeyword("GFX_TEST_" + i);
            Assert.AreEqual(before, GraphicsFixtures.ShaderKeywordMask(), "all off again");
            Shader.EnableKeyword(null);
        }
    }
}
