// Runtime shaders built from shader texts on the recording device: the
// render queue, the subshader chosen per render path and LOD, light modes,
// channels, support tests, UsePass and fallbacks between registered shaders.

#include "External/shaderlang/IntShader.h"
#include "External/shaderlang/ParserShader.h"
#include "External/shaderlang/ShaderBuilder.h"
#include "External/shaderlang/ShaderLang.h"
#include "External/shaderlang/ShaderParser.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/SerializeTransfer/PPtrRemapTransfer.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "ShaderAssetTestContext.h"
#include "Support/LogCapture.h"

#include <climits>
#include <vector>

using namespace ShaderLang;

namespace
{
// A pass drawing nothing in particular; its tags and state are spliced in.
std::string PassText(const std::string& inside = "")
{
    return "Pass { " + inside + " }";
}

// A pass whose vertex program no OpenGL ES device runs.
const char kRefusedPass[] = "Pass { Program \"vp\" { SubProgram { \"!!ARBvp1.0 END\" } } }";

// Owns the runtime shader for the length of a test. The pointer stays null when the text gives no
// runnable shader, which is a result some tests expect, so the destructor checks for it.
struct Parsed
{
    IntShader* shader = nullptr;
    ShaderErrors errors;
    ~Parsed()
    {
        if (shader != nullptr)
            ORREX_DELETE(shader, kMemRenderer);
    }
};

// The back end on its own: text to runtime shader and messages.
void Parse(const std::string& text, Parsed& out)
{
    // The parser hands its tree back through this pointer and the caller has to delete it. The
    // runtime shader is still used after that, so the two have separate lifetimes. No Shader
    // object is made and nothing is registered, so a text parsed here can refer to registered
    // shaders but is not added to the mapper itself.
    ParserShader* tree = nullptr;
    out.shader = ParseShaderSource(text.data(), text.size(), &tree, out.errors, kShaderPlatformGLES);
    if (tree != nullptr)
        ORREX_DELETE(tree, kMemRenderer);
}

// Text, line and severity must all match one entry exactly. The tests pass -1 or 0 as the line for
// messages that are not tied to a line of the text.
bool HasMessage(const ShaderErrors& errors, const std::string& text, int line, bool warning)
{
    for (const ShaderErrors::Entry& entry : errors.GetEntries())
        if (entry.message == text && entry.line == line && entry.warning == warning)
            return true;
    return false;
}
} // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ShaderRuntimeTest : public ShaderAssetTest
{
};

TEST_F(ShaderRuntimeTest, TheQueueTagNamesAQueueWithAnOptionalOffset)
{
    // The expected queue is the named base plus the signed offset: "Transparent+1" is 3000 + 1,
    // "geometry-10" is 2000 - 10 and "AlphaTest+50" is 2450 + 50. Names match without regard to
    // case. Trailing letters, or a sign with no digits after it, make the whole tag invalid, and
    // the queue is then 2000, the same as for Geometry.
    struct Case
    {
        const char* tag;
        int queue;
        bool error;
    } cases[] = {
        {"Transparent+1", 3001, false}, {"geometry-10", 1990, false}, {"Geometry", 2000, false},
        {"Background", 1000, false},    {"AlphaTest+50", 2500, false}, {"Overlay", 4000, false},
        {"Overlayx", 2000, true},       {"Transparent+", 2000, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        // A new capture for each case, opened before the shader is made, so the count covers the
        // messages of that shader alone.
        LogCapture log;
        Shader& shader = NewShader(std::string("Shader \"Q\" { SubShader { Tags { \"Queue\" = \"") + c.tag +
                                   "\" } " + PassText() + " } }");
        EXPECT_EQ(c.queue, shader.GetRenderQueue());
        EXPECT_EQ(c.error ? 1u : 0u, log.CountContaining(std::string("Undefined Queue: '") + c.tag + "'"));
    }
}

TEST_F(ShaderRuntimeTest, EachRenderPathTakesTheFirstSubShaderItCanUseUnderTheLODLimit)
{
    const std::string vertex = PassText("Tags { \"LightMode\" = \"Vertex\" }");
    const std::string forward = PassText("Tags { \"LightMode\" = \"ForwardBase\" }");
    // paths holds, for each render path, the index of the chosen subshader, or -1 for none. masks
    // holds, for each subshader, one bit per path it could serve: 5 is 1 + 4, so paths 0 and 2,
    // while 2 is path 1 alone. The two can differ. In the third case subshader 1 has mask 4 and
    // could serve path 2, but path 0 has already settled on subshader 0, so path 2 gets -1 instead
    // of a later subshader.
    struct Case
    {
        const char* name;
        std::string subShaders;
        int maximumLOD;
        int paths[4];
        int masks[2];
    } cases[] = {
        {"a plain pass draws in the vertex-lit and forward paths", "SubShader { " + PassText() + " }", -1,
         {0, -1, 0, -1}, {5, 0}},
        {"forward first, vertex-lit second", "SubShader { " + forward + " } SubShader { " + vertex + " }", -1,
         {1, -1, 0, -1}, {4, 1}},
        {"a later path never takes a later subshader",
         "SubShader { " + vertex + " } SubShader { " + forward + " }", -1, {0, -1, -1, -1}, {1, 4}},
        {"LOD 100 skips a subshader of LOD 200",
         "SubShader { LOD 200 " + PassText() + " } SubShader { LOD 100 " + PassText() + " }", 100, {1, -1, 1, -1},
         {5, 5}},
        {"-1 follows the global LOD (unlimited)",
         "SubShader { LOD 200 " + PassText() + " } SubShader { LOD 100 " + PassText() + " }", -1, {0, -1, 0, -1},
         {5, 5}},
        {"lightmapped passes", "SubShader { " + PassText("Tags { \"LightMode\" = \"VertexLMRGBM\" }") + " }", -1,
         {-1, 0, -1, -1}, {2, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Shader& shader = NewShader("Shader \"P\" { " + c.subShaders + " }");
        ASSERT_TRUE(shader.IsSupported());
        IntShader& runtime = *shader.GetIntShader();
        // The limit is set on the runtime shader itself, so the choice is worked out again by hand
        // before the paths are read. With a limit of 100, the subshader of LOD 200 is passed over
        // and index 1 is chosen; with -1 the global limit applies and index 0 is chosen.
        runtime.SetMaximumLOD(c.maximumLOD);
        runtime.ResolveSubShaders();
        for (int path = 0; path < kRenderPathCount; ++path)
            EXPECT_EQ(c.paths[path], runtime.GetPathSubShader(path)) << "path " << path;
        // masks has two entries, so the loop stops there; for a shader with one subshader the
        // second entry is not read.
        for (int i = 0; i < runtime.GetSubShaderCount() && i < 2; ++i)
            EXPECT_EQ(c.masks[i], runtime.GetSubShader(i).GetRenderPathMask()) << "subshader " << i;
    }
}

TEST_F(ShaderRuntimeTest, TheGlobalLODSkipsSubShadersAboveItUnlessTheShaderHasItsOwn)
{
    Shader& shader = NewShader("Shader \"L\" { SubShader { LOD 300 " + PassText() + " } SubShader { LOD 100 " +
                               PassText() + " } }");
    // A limit of 200 rules out the subshader of LOD 300, so the forward path falls to index 1, of
    // LOD 100. The shader's own limit of 400 then replaces the global one and lets index 0 in
    // again. Neither call is followed by an explicit resolve here.
    Shader::SetGlobalMaximumLOD(200);
    EXPECT_EQ(1, shader.GetIntShader()->GetPathSubShader(kPathForward));
    shader.SetMaximumLOD(400);
    EXPECT_EQ(0, shader.GetIntShader()->GetPathSubShader(kPathForward));
    // The global limit is static and outlives the test. Left at 200, it would change the choice in
    // later tests that count on an unlimited LOD.
    Shader::SetGlobalMaximumLOD(INT_MAX);
}

TEST_F(ShaderRuntimeTest, LightModesAreMatchedWithoutCaseAndAnUnknownOneIsAnError)
{
    // Without a tag, the pass type follows from the state: Lighting On gives kPassVertex, an empty
    // pass kPassAlways. A tag that is not recognised gives kPassAlways even with Lighting On, so a
    // bad tag does not fall back to the untagged rule.
    struct Case
    {
        const char* pass;
        int lightMode;
        uint32_t options;
        const char* error;
    } cases[] = {
        {"Pass { }", kPassAlways, 0, nullptr},
        {"Pass { Lighting On }", kPassVertex, 0, nullptr},
        {"Pass { Tags { \"LightMode\" = \"shadowcaster\" } }", kPassShadowCaster, 0, nullptr},
        {"Pass { Tags { \"LightMode\" = \"ForwardAdd\" \"RequireOptions\" = \"SoftVegetation\" } }", kPassForwardAdd,
         1, nullptr},
        {"Pass { Lighting On Tags { \"LightMode\" = \"Sideways\" } }", kPassAlways, 0, "Invalid lightMode: Sideways"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pass);
        LogCapture log;
        Shader& shader = NewShader(std::string("Shader \"M\" { SubShader { ") + c.pass + " } }");
        Pass& pass = *shader.GetIntShader()->GetSubShader(0).GetPass(0);
        EXPECT_EQ(c.lightMode, pass.GetPassType());
        // The light mode sits above bit 16 and the required options in the bits below, so both can
        // be compared as one number. SoftVegetation is option bit 1, which makes the fourth case
        // (kPassForwardAdd << 16) | 1.
        EXPECT_EQ(((uint32_t)c.lightMode << 16) | c.options, pass.GetPassTypeAndOptions());
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.error));
        }
    }
}

TEST_F(ShaderRuntimeTest, AFixedFunctionPassNeedsTheChannelsItsStatesAndStagesRead)
{
    // channels is the full mask the pass needs; target and source check one assignment within it.
    // In the two-stage case the target is kVertexCompTexCoord0 + 1, the second texture unit, which
    // has to read uv0 just as the first does. In the last case the explicit binding sends the
    // second uv set to unit 0, so the mask names TexCoord1 and not TexCoord0.
    struct Case
    {
        const char* name;
        const char* properties;
        const char* pass;
        uint32_t channels;
        VertexComponent target;
        ShaderChannel source;
    } cases[] = {
        {"position only", "", "Pass { }", kShaderChannelMaskVertex, kVertexCompVertex, kShaderChannelVertex},
        {"lighting reads normals", "", "Pass { Lighting On }", kShaderChannelMaskVertex | kShaderChannelMaskNormal,
         kVertexCompNormal, kShaderChannelNormal},
        {"colour material reads colours", "", "Pass { ColorMaterial AmbientAndDiffuse }",
         kShaderChannelMaskVertex | kShaderChannelMaskColor, kVertexCompColor, kShaderChannelColor},
        {"a stage reads uv0 into its unit", "_MainTex (\"T\", 2D) = \"white\" {}",
         "Pass { SetTexture [_MainTex] { combine texture } SetTexture [_MainTex] { combine texture } }",
         kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0, (VertexComponent)(kVertexCompTexCoord0 + 1),
         kShaderChannelTexCoord0},
        {"a sphere-mapped stage reads normals", "_Env (\"E\", 2D) = \"white\" { TexGen SphereMap }",
         "Pass { SetTexture [_Env] { combine texture } }", kShaderChannelMaskVertex | kShaderChannelMaskNormal,
         kVertexCompNormal, kShaderChannelNormal},
        {"bound texture coordinates go to every stage", "_MainTex (\"T\", 2D) = \"white\" {}",
         "Pass { BindChannels { Bind \"Vertex\", vertex Bind \"TexCoord1\", texcoord } SetTexture [_MainTex] { "
         "combine texture } }",
         kShaderChannelMaskVertex | kShaderChannelMaskTexCoord1, kVertexCompTexCoord0, kShaderChannelTexCoord1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Shader& shader = NewShader(std::string("Shader \"C\" { Properties { ") + c.properties + " } SubShader { " +
                                   c.pass + " } }");
        ASSERT_TRUE(shader.IsSupported());
        SubShader& subShader = shader.GetIntShader()->GetSubShader(0);
        // The subshader has a single pass, so its mask has to equal the one the pass reports
        // below.
        EXPECT_EQ(c.channels, subShader.GetChannelMask());
        Pass& pass = *subShader.GetPass(0);
        EXPECT_EQ(c.source, pass.GetChannelAssigns().GetSourceForTarget(c.target));
        // Asking again gives the same answer.
        EXPECT_EQ(c.channels, pass.GetChannels(shader.GetIntShader()->GetDefaultProperties()));
    }
}

TEST_F(ShaderRuntimeTest, APassIsSupportedWhenTheDeviceCanCombineAndRunIt)
{
    Shader& shader = NewShader("Shader \"S\" { SubShader { Pass { } } }");
    Pass& normal = *shader.GetIntShader()->GetSubShader(0).GetPass(0);
    EXPECT_TRUE(normal.IsSupported(nullptr));
    EXPECT_NE(nullptr, normal.GetCombiners());

    // Passes are reference counted, and each one made directly here starts with a reference that
    // the test gives back with Release.
    Pass* placeholder = ORREX_NEW(Pass, kMemRenderer)(Pass::kUsePlaceholder);
    Pass* grab = ORREX_NEW(Pass, kMemRenderer)(Pass::kGrab);
    EXPECT_FALSE(placeholder->IsSupported(nullptr));
    // Render textures report themselves disabled.
    EXPECT_FALSE(grab->IsSupported(nullptr));
    // An unsupported grab pass can still be applied: it returns no channel assignments, so callers
    // have to be ready for null.
    EXPECT_EQ(nullptr, grab->ApplyPass(nullptr));
    placeholder->Release();
    grab->Release();

    // Without the fixed-function pipeline a pass needs both programs.
    const bool fixedFunction = gGraphicsCaps.hasFixedFunction;
    // The capabilities are global to the process, so the old value is saved before the change and
    // put back after the check. Otherwise fixed-function passes in later tests would be refused.
    gGraphicsCaps.hasFixedFunction = false;
    Pass* plain = ORREX_NEW(Pass, kMemRenderer)(Pass::kNormal);
    EXPECT_FALSE(plain->IsSupported(nullptr));
    plain->Release();
    gGraphicsCaps.hasFixedFunction = fixedFunction;
}

TEST_F(ShaderRuntimeTest, AFailingLightmappedRGBMPassIsDroppedAndAnyOtherFailingPassDropsItsSubShader)
{
    // Two passes are written and one is left: the lightmapped pass has a vertex program the device
    // refuses, and it is removed without harming the plain pass beside it.
    Shader& kept = NewShader(std::string("Shader \"K\" { SubShader { Pass { } Pass { Tags { \"LightMode\" = "
                                         "\"VertexLMRGBM\" } Program \"vp\" { SubProgram { \"!!ARBvp1.0 END\" } } } "
                                         "} }"));
    ASSERT_TRUE(kept.IsSupported());
    EXPECT_EQ(1, kept.GetIntShader()->GetSubShader(0).GetTotalPassCount());
    EXPECT_EQ(1, kept.GetPassCount());

    // The refused pass has no light mode tag, so it takes the plain pass next to it down as well.
    // One subshader remains, the second one; if only the bad pass had been dropped, there would be
    // two.
    Shader& second = NewShader(std::string("Shader \"D\" { SubShader { Pass { } ") + kRefusedPass +
                               " } SubShader { Pass { } } }");
    ASSERT_TRUE(second.IsSupported());
    ASSERT_EQ(1, second.GetIntShader()->GetSubShaderCount());
    EXPECT_EQ(1, second.GetIntShader()->GetSubShader(0).GetTotalPassCount());
}

TEST_F(ShaderRuntimeTest, NoRunnableSubShaderWarnsUnlessTheFallbackIsOff)
{
    // The text goes through Parse and not NewShader, so the null result and the messages of the
    // back end can be checked directly.
    Parsed warned;
    Parse(std::string("Shader \"N\" { SubShader { ") + kRefusedPass + " } }", warned);
    EXPECT_EQ(nullptr, warned.shader);
    EXPECT_TRUE(HasMessage(warned.errors, "No subshaders can run on this graphics card", -1, true));

    // FallBack Off changes only the message: there is still no runtime shader, but the warning is
    // not given.
    Parsed quiet;
    Parse(std::string("Shader \"N\" { SubShader { ") + kRefusedPass + " } FallBack Off }", quiet);
    EXPECT_EQ(nullptr, quiet.shader);
    EXPECT_FALSE(HasMessage(quiet.errors, "No subshaders can run on this graphics card", -1, true));

    Parsed self;
    Parse("Shader \"Self\" { SubShader { Pass { } } FallBack \"Self\" }", self);
    ASSERT_NE(nullptr, self.shader);
    EXPECT_EQ("", self.shader->GetFallbackName());
    EXPECT_TRUE(HasMessage(self.errors, "can't fallback to the same shader name 'Self'", 0, true));
}

TEST_F(ShaderRuntimeTest, AFallbackAppendsCopiesOfItsSubShadersSharingThePasses)
{
    // Base has to exist and be registered before User is made, because the fallback is looked up
    // by name while User is being built.
    Shader& base = NewShader("Shader \"Base\" { SubShader { Pass { } Pass { } } }");
    Shader& user = NewShader("Shader \"User\" { SubShader { Pass { } } FallBack \"Base\" }");
    // One subshader of its own plus one copied from Base makes two. The copy is a new subshader
    // that points at the same passes, so the pointers compare equal and the count of 2 is one
    // reference from Base and one from User.
    ASSERT_EQ(2, user.GetIntShader()->GetSubShaderCount());
    EXPECT_EQ(2, user.GetIntShader()->GetSubShader(1).GetValidPassCount());
    Pass* shared = base.GetIntShader()->GetSubShader(0).GetPass(0);
    EXPECT_EQ(shared, user.GetIntShader()->GetSubShader(1).GetPass(0));
    EXPECT_EQ(2, shared->GetRefCount());
    ASSERT_EQ(1u, user.GetIntShader()->GetUsedShaders().size());
    EXPECT_EQ(base.GetInstanceID(), user.GetIntShader()->GetUsedShaders()[0]);

    // These two messages are read from standard output. The capture ends straight after the shader
    // is made, so later output is not swallowed.
    testing::internal::CaptureStdout();
    Shader& lost = NewShader("Shader \"Lost\" { SubShader { Pass { } } FallBack \"Nowhere\" Dependency \"D\" = "
                             "\"Gone\" }");
    const std::string output = testing::internal::GetCapturedStdout();
    // A missing fallback or dependency is reported but does not disable the shader, since its own
    // subshader still runs.
    EXPECT_TRUE(lost.IsSupported());
    EXPECT_NE(std::string::npos, output.find("Shader 'Lost': fallback shader 'Nowhere' not found\n")) << output;
    EXPECT_NE(std::string::npos, output.find("Shader 'Lost': dependency 'D' shader 'Gone' not found\n")) << output;
}

TEST_F(ShaderRuntimeTest, SharedPassesOutliveEitherShaderInEitherOrder)
{
    for (bool baseFirst : {true, false})
    {
        SCOPED_TRACE(baseFirst ? "base first" : "user first");
        Shader* base = &NewShader("Shader \"Base\" { SubShader { Pass { Name \"P\" } } }");
        Shader* user = &NewShader("Shader \"User\" { SubShader { UsePass \"Base/P\" } FallBack \"Base\" }");
        // The three references are the pass's own subshader in Base, the UsePass subshader in
        // User, and the copy of Base's subshader that the fallback appends to User.
        ASSERT_EQ(3, base->GetIntShader()->GetSubShader(0).GetPass(0)->GetRefCount());
        Object::DestroyLocked(baseFirst ? static_cast<Object*>(base) : user);
        Shader* survivor = baseFirst ? user : base;
        // Destroying Base gives back one reference and leaves 2; destroying User gives back two
        // and leaves 1.
        EXPECT_EQ(baseFirst ? 2 : 1, survivor->GetIntShader()->GetSubShader(0).GetPass(0)->GetRefCount());
        // Earlier calls are cleared so that the count covers this SetPass alone. One
        // SetTextureCombiners call shows that the shared pass still reaches the device after its
        // other owner has gone.
        Device().ClearCalls();
        survivor->SetPass(0, 0, nullptr);
        EXPECT_EQ(1, Device().CountCalls("SetTextureCombiners"));
        // Both shaders are gone at the end of a round, so the second round starts again from new
        // passes and a count of 3.
        Object::DestroyLocked(survivor);
    }
}

TEST_F(ShaderRuntimeTest, UsePassCopiesPassesByTheirUpperCaseNames)
{
    // The first two names become equal once the pass names are put in upper case, so "Other/BASE"
    // finds two passes. The reference itself is not converted, which is why "Other/Base" finds
    // none.
    Shader& other = NewShader("Shader \"Other\" { SubShader { Pass { Name \"Base\" } Pass { Name \"BASE\" } Pass { "
                              "Name \"Add\" } } }");
    NewShader("Shader \"A/B\" { SubShader { Pass { Name \"C\" } } }");
    // The reference is split at its last slash, so "A/B/C" means pass C of shader "A/B". With no
    // slash, or with nothing in front of it, there is no shader name and the separation error is
    // given. An unknown shader drops the subshader without that error.
    struct Case
    {
        const char* reference;
        int passes; // -1: the subshader is dropped
        bool separationError;
    } cases[] = {
        {"Other/BASE", 2, false}, {"Other/Base", -1, false}, {"A/B/C", 1, false},
        {"Base", -1, true},       {"/Base", -1, true},       {"Missing/BASE", -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reference);
        Parsed parsed;
        // The plain second subshader keeps the shader alive when the UsePass one is dropped, so
        // the count is 2 when the reference resolves and 1 when it does not.
        Parse(std::string("Shader \"U\" { SubShader { UsePass \"") + c.reference + "\" } SubShader { Pass { } } }",
              parsed);
        ASSERT_NE(nullptr, parsed.shader);
        EXPECT_EQ(c.passes == -1 ? 1 : 2, parsed.shader->GetSubShaderCount());
        if (c.passes != -1)
        {
            EXPECT_EQ(c.passes, parsed.shader->GetSubShader(0).GetValidPassCount());
            EXPECT_EQ(c.passes, parsed.shader->GetSubShader(0).GetTotalPassCount());
        }
        EXPECT_EQ(c.separationError,
                  HasMessage(parsed.errors,
                             std::string("UsePass: unable to separate shader/passname part in '") + c.reference + "'",
                             -1, false));
    }
    // Two passes are taken from Other, yet it is listed once among the used shaders.
    Parsed used;
    Parse("Shader \"U\" { SubShader { UsePass \"Other/BASE\" } }", used);
    ASSERT_NE(nullptr, used.shader);
    ASSERT_EQ(1u, used.shader->GetUsedShaders().size());
    EXPECT_EQ(other.GetInstanceID(), used.shader->GetUsedShaders()[0]);
}

TEST_F(ShaderRuntimeTest, AFallbackCycleBetweenTwoShadersTerminates)
{
    // Both as the loading thread leaves them: text read, parse pending.
    auto unparsed = [this](const char* name, const std::string& text) -> Shader& {
        // Unlike NewShader, this stores the text without parsing it. The name is passed in by
        // hand, because it cannot yet be taken from a parsed text, and it is needed so that each
        // shader can find the other.
        Shader* shader =
            static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScriptText(text, false);
        shader->PostLoadThreaded();
        Mapper().AddShader(shader->GetInstanceID(), name);
        return *shader;
    };
    Shader& a = unparsed("A", "Shader \"A\" { SubShader { Pass { Name \"P\" } } FallBack \"B\" }");
    // The UsePass subshader is lost in this order: when B is parsed, A has not finished its own
    // parse and has no pass P to offer.
    Shader& b = unparsed("B", "Shader \"B\" { SubShader { UsePass \"A/P\" } SubShader { Pass { } } FallBack \"A\" }");
    ASSERT_TRUE(a.NeedsParse());
    ASSERT_EQ(nullptr, a.GetIntShader());
    // This one call parses both shaders. A's fallback lookup parses B, and B's lookup of A comes
    // back to a shader whose parse is already under way, which is where the recursion has to end.
    a.ParseIfNeeded();
    // B was parsed inside A's fallback lookup and found A on the error
    // shader, not on freed memory.
    EXPECT_FALSE(b.NeedsParse());
    EXPECT_TRUE(a.IsSupported());
    EXPECT_TRUE(b.IsSupported());
    EXPECT_EQ("A", a.GetDeclaredName());
    EXPECT_EQ("B", b.GetDeclaredName());
    // B's parse ran inside A's, so the current name has to return to A once the inner parse is
    // done.
    EXPECT_EQ("A", ShaderLang::GetCurrentShaderName());
    // A: its own subshader and B's two; B: its plain one and the error shader's.
    EXPECT_EQ(3, a.GetIntShader()->GetSubShaderCount());
    EXPECT_EQ(2, b.GetIntShader()->GetSubShaderCount());
}

TEST_F(ShaderRuntimeTest, TagsAreFoundInTheFirstSubShaderOrAnyAndSubShadersByTag)
{
    // Extra appears in the second subshader alone, so a search limited to the first one gives -1
    // and a search through both finds it. Tag names and tag values take their IDs from the same
    // function, and -1 means not found for tags and for subshader indices alike.
    Shader& shader = NewShader("Shader \"T\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } } SubShader "
                               "{ Tags { \"Extra\" = \"Yes\" \"RenderType\" = \"Cutout\" } Pass { } } }");
    const IntShader& runtime = *shader.GetIntShader();
    EXPECT_EQ(-1, runtime.GetTag(GetShaderTagID("Extra"), true));
    EXPECT_EQ(GetShaderTagID("Yes"), runtime.GetTag(GetShaderTagID("Extra"), false));
    EXPECT_EQ(1, runtime.FindSubShaderWithTag(GetShaderTagID("RenderType"), GetShaderTagID("Cutout")));
    EXPECT_EQ(-1, runtime.FindSubShaderWithTag(GetShaderTagID("RenderType"), GetShaderTagID("Glass")));
}

namespace
{
// Records the instance IDs in the order they are visited and returns each unchanged, so the
// transfer leaves the shader's references as they were.
class CollectingRemapper : public GenerateIDFunctor
{
public:
    int RemapID(int instanceID, int) override
    {
        seen.push_back(instanceID);
        return instanceID;
    }
    std::vector<int> seen;
};
} // namespace

TEST_F(ShaderRuntimeTest, TheRemapPassVisitsTheUsedShadersAndTheFallback)
{
    Shader& base = NewShader("Shader \"Base\" { SubShader { Pass { Name \"P\" } } }");
    Shader& other = NewShader("Shader \"Other\" { SubShader { Pass { Name \"Q\" } } }");
    // User reaches Other through UsePass alone, but holds Base both as a used shader and as its
    // fallback, so Base's ID is expected twice.
    Shader& user = NewShader("Shader \"User\" { SubShader { UsePass \"Other/Q\" } FallBack \"Base\" }");
    CollectingRemapper remapper;
    PPtrRemapTransfer transfer(&remapper, 0, true);
    user.TransferRemap(transfer);
    // UsePass first, then the fallback (used shaders), then m_Fallback.
    EXPECT_EQ((std::vector<int>{other.GetInstanceID(), base.GetInstanceID(), base.GetInstanceID()}), remapper.seen);
}
