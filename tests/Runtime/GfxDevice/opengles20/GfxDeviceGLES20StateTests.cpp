/*
 * Checks the device's state caching: which GL calls a change of state causes, and which are
 * skipped because the cached value already matches. The fixture builds state objects from
 * descriptors, the tests apply them through the device, and a GLCallRecorder lists the GL calls
 * made since it was created or last cleared. A test therefore brings the device into a known state
 * first and starts or clears the recorder just before the step it measures. Others read the cached
 * state directly, or the key and matrices derived from it.
 */
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionKeyGLES20.h"
#include "Runtime/Shaders/TextureStage.h"
#include "Runtime/Shaders/PassState.h"
#include "Support/LogCapture.h"
#include "opengles20/Support/GLCallRecorder.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

namespace
{
class GLES20StateTest : public GLES20DeviceTest
{
protected:
    // Colour and alpha use different source factors, and alpha is left out of the write mask, so
    // Clear has a mask to open that the next SetBlendState must restore. The Greater alpha test
    // makes the reference value count.
    const DeviceBlendState* AlphaBlend()
    {
        GfxBlendState desc;
        desc.srcBlend = kBlendSrcAlpha;
        desc.dstBlend = kBlendOneMinusSrcAlpha;
        desc.srcBlendAlpha = kBlendOne;
        desc.dstBlendAlpha = kBlendOneMinusSrcAlpha;
        desc.renderTargetWriteMask = kColorWriteR | kColorWriteG | kColorWriteB;
        desc.alphaTest = kFuncGreater;
        return Device().CreateBlendState(desc);
    }
    const DeviceDepthState* Depth(CompareFunction function, bool write)
    {
        GfxDepthState desc;
        desc.depthFunc = function;
        desc.depthWrite = write ? 1 : 0;
        return Device().CreateDepthState(desc);
    }
    // Front and back use different functions, so a test can tell the two glStencilFuncSeparate
    // calls apart.
    const DeviceStencilState* Stencil()
    {
        GfxStencilState desc;
        desc.stencilEnable = 1;
        desc.stencilFuncFront = kFuncEqual;
        desc.stencilPassOpFront = kStencilOpReplace;
        desc.stencilFuncBack = kFuncNotEqual;
        desc.writeMask = 0x0F;
        return Device().CreateStencilState(desc);
    }
    const DeviceRasterState* Raster(CullMode cull, int bias, float slope)
    {
        GfxRasterState desc;
        desc.cullMode = cull;
        desc.depthBias = bias;
        desc.slopeScaledDepthBias = slope;
        return Device().CreateRasterState(desc);
    }
    void DrawTriangle()
    {
        Device().ImmediateBegin(kPrimitiveTriangles);
        Device().ImmediateVertex(-0.5f, -0.5f, 0.0f);
        Device().ImmediateVertex(0.5f, -0.5f, 0.0f);
        Device().ImmediateVertex(0.0f, 0.5f, 0.0f);
        Device().ImmediateEnd();
    }
};
} // namespace

TEST_F(GLES20StateTest, SettingTheSameStatesTwiceIssuesNoGLCallTheSecondTime)
{
    const DeviceBlendState* blend = AlphaBlend();
    const DeviceDepthState* depth = Depth(kFuncLEqual, true);
    const DeviceStencilState* stencil = Stencil();
    const DeviceRasterState* raster = Raster(kCullBack, 2, 1.5f);

    // Recording starts once the objects exist, so only the calls made by applying them are
    // counted.
    GLCallRecorder gl;
    Device().SetBlendState(blend, 0.5f);
    Device().SetDepthState(depth);
    Device().SetStencilState(stencil, 3);
    Device().SetRasterState(raster);
    EXPECT_EQ(1u, gl.Count("glBlendFuncSeparate"));
    EXPECT_EQ(1u, gl.Count("glColorMask"));
    EXPECT_EQ(1u, gl.Count("glDepthFunc"));
    EXPECT_EQ(1u, gl.Count("glDepthMask"));
    EXPECT_EQ(2u, gl.Count("glStencilFuncSeparate"));
    EXPECT_EQ(1u, gl.Count("glStencilMask"));
    EXPECT_EQ(1u, gl.Count("glCullFace"));
    EXPECT_EQ(1u, gl.Count("glPolygonOffset"));

    // This empties the list of calls only; the device still remembers the states it has applied.
    gl.Clear();
    Device().SetBlendState(blend, 0.5f);
    Device().SetDepthState(depth);
    Device().SetStencilState(stencil, 3);
    Device().SetRasterState(raster);
    EXPECT_EQ(std::vector<std::string>(), gl.Names());

    // Equal descriptors are one state object, so they cost nothing either.
    EXPECT_EQ(blend, AlphaBlend());
    Device().SetBlendState(AlphaBlend(), 0.5f);
    Device().SetRasterState(Raster(kCullBack, 2, 1.5f));
    EXPECT_EQ(std::vector<std::string>(), gl.Names());
}

TEST_F(GLES20StateTest, InvalidateStateMakesEveryStateReachGLAgain)
{
    const DeviceBlendState* blend = AlphaBlend();
    const DeviceDepthState* depth = Depth(kFuncLEqual, true);
    const DeviceStencilState* stencil = Stencil();
    const DeviceRasterState* raster = Raster(kCullBack, 0, 0.0f);
    auto apply = [&] {
        Device().SetBlendState(blend, 0.5f);
        Device().SetDepthState(depth);
        Device().SetStencilState(stencil, 1);
        Device().SetRasterState(raster);
    };
    // Fills the cache. Without this first pass the later calls would reach GL anyway and prove
    // nothing about InvalidateState.
    apply();
    // Something outside the device changed GL, then told it so.
    glDisable(GL_DEPTH_TEST);
    // The raw glDisable went past the device, whose cache still has the depth test on. Unless the
    // cache is dropped, setting the same state again would be skipped and the test would stay off.
    Device().InvalidateState();
    GLCallRecorder gl;
    apply();
    EXPECT_EQ(1u, gl.Count("glBlendFuncSeparate"));
    EXPECT_EQ(1u, gl.Count("glDepthFunc"));
    EXPECT_EQ(1u, gl.Count("glStencilMask"));
    EXPECT_EQ(1u, gl.Count("glCullFace"));
    GLboolean depthTest = GL_FALSE;
    glGetBooleanv(GL_DEPTH_TEST, &depthTest);
    EXPECT_EQ(GL_TRUE, depthTest);
}

TEST_F(GLES20StateTest, ChangedValuesReachGL)
{
    const DeviceBlendState* blend = AlphaBlend();
    Device().SetBlendState(blend, 0.5f);
    GLCallRecorder gl;

    // A new reference with the same object is stored, without GL work.
    Device().SetBlendState(blend, 0.25f);
    EXPECT_EQ(std::vector<std::string>(), gl.Names());
    EXPECT_FLOAT_EQ(0.25f, Device().GetState().alphaValue);

    // A stencil reference alone re-applies the stencil state.
    const DeviceStencilState* stencil = Stencil();
    Device().SetStencilState(stencil, 1);
    gl.Clear();
    Device().SetStencilState(stencil, 2);
    std::vector<RecordedGLCall> funcs = gl.Find("glStencilFuncSeparate");
    ASSERT_EQ(2u, funcs.size());
    // Arguments are recorded as doubles, hence the casts. For this call they are face, function,
    // reference and mask, with the front face sent first.
    EXPECT_EQ((double)GL_EQUAL, funcs[0].args[1]);
    EXPECT_EQ(2.0, funcs[0].args[2]);
    EXPECT_EQ((double)GL_NOTEQUAL, funcs[1].args[1]);

    // Only the part of the raster state that changed is sent.
    Device().SetRasterState(Raster(kCullFront, 0, 0.0f));
    gl.Clear();
    Device().SetRasterState(Raster(kCullFront, 1, 0.0f));
    // The cull mode is the same, so glCullFace is absent. The bias going from 0 to 1 sends the
    // offset and then switches it on; the comparison also fixes that order.
    EXPECT_EQ((std::vector<std::string>{"glPolygonOffset", "glEnable"}), gl.Names());
}

TEST_F(GLES20StateTest, OneZeroOneZeroTurnsBlendingOffWhateverTheOperation)
{
    // Blending has to be on first, or turning it off would cause no call to observe.
    Device().SetBlendState(AlphaBlend(), 0.0f);
    GfxBlendState opaque;
    // The factors stay at their defaults of one and zero. Source times one minus destination times
    // zero is still the source, so the operation makes no difference and is not sent.
    opaque.blendOp = kBlendOpSub;
    GLCallRecorder gl;
    Device().SetBlendState(Device().CreateBlendState(opaque), 0.0f);
    std::vector<RecordedGLCall> disables = gl.Find("glDisable");
    ASSERT_EQ(1u, disables.size());
    EXPECT_EQ((double)GL_BLEND, disables[0].args[0]);
    EXPECT_EQ(0u, gl.Count("glBlendEquationSeparate"));
    EXPECT_EQ(0, Device().GetState().blending);
}

TEST_F(GLES20StateTest, DepthNeverTurnsTheDepthTestOff)
{
    Device().SetDepthState(Depth(kFuncLess, true));
    GLCallRecorder gl;
    // The write flag is unchanged, so the single glDisable comes from the function alone. In GL a
    // disabled depth test lets fragments through and writes no depth, so kFuncNever does not
    // reject everything here.
    Device().SetDepthState(Depth(kFuncNever, true));
    EXPECT_EQ((std::vector<std::string>{"glDisable"}), gl.Names());
    EXPECT_EQ((double)GL_DEPTH_TEST, gl.Calls()[0].args[0]);
}

TEST_F(GLES20StateTest, AlphaTestWorkaroundDropsTinyGreaterReferences)
{
    // The caps are global and shared with other tests, so the flag is put back at the end.
    bool saved = gGraphicsCaps.gles20.buggyAlphaTest;
    gGraphicsCaps.gles20.buggyAlphaTest = true;
    const DeviceBlendState* blend = AlphaBlend();
    Device().SetBlendState(blend, 0.005f);
    // The test is dropped from the program key, not from the state object: the same object with a
    // reference of 0.02 keeps it, and so does 0.005 once the flag is off.
    EXPECT_EQ(0, BuildFixedFunctionKey(Device().GetState(), true, 0).alphaTest);
    Device().SetBlendState(blend, 0.02f);
    EXPECT_EQ(kFuncGreater, BuildFixedFunctionKey(Device().GetState(), true, 0).alphaTest);
    gGraphicsCaps.gles20.buggyAlphaTest = false;
    Device().SetBlendState(blend, 0.005f);
    EXPECT_EQ(kFuncGreater, BuildFixedFunctionKey(Device().GetState(), true, 0).alphaTest);
    gGraphicsCaps.gles20.buggyAlphaTest = saved;
}

TEST_F(GLES20StateTest, ClearForgetsTheStatesWhoseMasksItChanged)
{
    const DeviceBlendState* blend = AlphaBlend();
    // Depth writes are off, yet glClear obeys the write masks, so clearing depth means opening
    // this mask first.
    const DeviceDepthState* depth = Depth(kFuncLEqual, false);
    Device().SetBlendState(blend, 0.5f);
    Device().SetDepthState(depth);
    const float black[4] = {0, 0, 0, 1};
    Device().Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);

    GLCallRecorder gl;
    Device().SetBlendState(blend, 0.5f);
    Device().SetDepthState(depth);
    // Both objects are the ones set before the clear. They are sent again because otherwise the
    // masks opened for the clear would stay open.
    EXPECT_EQ(1u, gl.Count("glColorMask"));
    EXPECT_EQ(1u, gl.Count("glDepthMask"));

    gl.Clear();
    Device().Clear(0, black, 1.0f, 0);
    // One glClear also without bits.
    EXPECT_EQ((std::vector<std::string>{"glClear"}), gl.Names());
    EXPECT_EQ(0.0, gl.Calls()[0].args[0]);
}

TEST_F(GLES20StateTest, FrontFaceFollowsEitherFlipButNotBoth)
{
    GLCallRecorder gl;
    Device().SetNormalizationBackface(kNormalizationScale, true);
    Device().SetUserBackfaceMode(true);
    Device().SetUserBackfaceMode(true);
    Device().SetNormalizationBackface(kNormalizationFull, false);
    std::vector<RecordedGLCall> faces = gl.Find("glFrontFace");
    // Four calls give three changes, since the repeated SetUserBackfaceMode(true) is skipped. One
    // flip gives GL_CCW, both together cancel out to GL_CW, and removing the first leaves one flip
    // and GL_CCW again.
    ASSERT_EQ(3u, faces.size());
    EXPECT_EQ((double)GL_CCW, faces[0].args[0]);
    EXPECT_EQ((double)GL_CW, faces[1].args[0]);
    EXPECT_EQ((double)GL_CCW, faces[2].args[0]);
    EXPECT_EQ(kNormalizationFull, Device().GetState().normalization);
}

TEST_F(GLES20StateTest, ScissorAndViewport)
{
    GLCallRecorder gl;
    Device().DisableScissor();
    EXPECT_EQ(0u, gl.Count("glDisable"));
    Device().SetScissorRect(1, 2, 3, 4);
    Device().SetScissorRect(5, 6, 7, 8);
    // The second rectangle is sent without enabling again, because the scissor test is already on.
    EXPECT_EQ(1u, gl.Count("glEnable"));
    EXPECT_EQ(2u, gl.Count("glScissor"));
    EXPECT_TRUE(Device().IsScissorEnabled());
    int rect[4];
    Device().GetScissorRect(rect);
    EXPECT_EQ(5, rect[0]);
    EXPECT_EQ(8, rect[3]);
    Device().DisableScissor();
    Device().DisableScissor();
    // The one call is from the first of the last two disables; the one at the start found the
    // scissor already off.
    EXPECT_EQ(1u, gl.Count("glDisable"));
    EXPECT_FALSE(Device().IsScissorEnabled());

    Device().SetViewport(0, 0, 10, 10);
    Device().SetViewport(0, 0, 10, 10);
    // Unlike the scissor switch, the viewport is not filtered: the same rectangle is sent both
    // times.
    EXPECT_EQ(2u, gl.Count("glViewport"));
}

TEST_F(GLES20StateTest, TransformsAndTheirDerivedMatrices)
{
    Matrix4x4f world, view, worldView;
    world.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    view.SetTranslate(Vector3f(0.0f, 2.0f, 0.0f));
    // Set before the view on purpose, to show that the view discards it.
    Device().SetWorldMatrix(world);
    Device().SetViewMatrix(view);
    // Setting the view resets the world matrix.
    EXPECT_TRUE(Device().GetWorldMatrix().IsIdentity());
    Device().SetWorldMatrix(world);
    Device().GetWorldViewMatrix(worldView);
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 0.0f), worldView.GetPosition());

    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.1f, 100.0f);
    Device().SetProjectionMatrix(projection);
    // Comparing addresses shows that both accessors return the same matrix, and the loop below
    // that it is stored unchanged.
    EXPECT_EQ(&Device().GetProjectionMatrix(), &Device().GetDeviceProjectionMatrix());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(projection[i], Device().GetProjectionMatrix()[i]) << i;
}

TEST_F(GLES20StateTest, DisableLightsBlanksTheLightsFromTheNewCount)
{
    GfxVertexLight light = {};
    light.color[0] = light.color[1] = light.color[2] = light.color[3] = 1.0f;
    light.type = kLightPoint;
    for (int i = 0; i < 3; ++i)
        Device().SetLight(i, light);
    Device().DisableLights(3);
    // The argument is the number of lights to keep, so 2 leaves lights 0 and 1 and blanks the
    // slots from 2 up.
    Device().DisableLights(2);
    EXPECT_EQ(2, Device().GetState().vertexLightCount);
    // Points into the device's live values, so the check at the end sees the effect of calls made
    // after this line.
    const Vector4f* vectors = Device().GetBuiltinParamValues().vectorParams;
    EXPECT_EQ(Vector4f(1, 1, 1, 1), vectors[kShaderVecLightColor0 + 1]);
    for (int i = 2; i < 4; ++i)
    {
        EXPECT_EQ(Vector4f(0, 0, 0, 0), vectors[kShaderVecLightColor0 + i]);
        EXPECT_EQ(Vector4f(0, 0, 1, 0), vectors[kShaderVecLightPosition0 + i]);
    }
    // A count above the four lights is clamped to 4.
    Device().DisableLights(9);
    EXPECT_EQ(4, Device().GetState().vertexLightCount);
    // Index 4 and up are not lights of this device.
    Device().SetLight(4, light);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), vectors[kShaderVecLightColor0 + 3]);
}

TEST_F(GLES20StateTest, MaterialAndFogAreStoredTheDeviceWay)
{
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float diffuse[4] = {0.5f, 0.6f, 0.7f, 0.8f};
    Device().SetMaterial(ambient, diffuse, ambient, ambient, 2.0f);
    const DeviceStateGLES20& s = Device().GetState();
    EXPECT_FLOAT_EQ(0.8f, s.matDiffuse[3]);
    // Only the diffuse alpha is kept. The other three colours were given an alpha of 0.4 and are
    // stored with 1.
    EXPECT_FLOAT_EQ(1.0f, s.matAmbient[3]);
    EXPECT_FLOAT_EQ(1.0f, s.matSpecular[3]);
    EXPECT_FLOAT_EQ(1.0f, s.matEmissive[3]);
    // Shininess is scaled by 128 and limited to that: 2.0 would give 256 but is stored as 128.
    EXPECT_FLOAT_EQ(128.0f, s.matShininess);

    FogParams fog = {kFogExp, {1, 1, 1, 1}, 0.0f, 1.0f, 0.3f};
    Device().EnableFog(fog);
    Device().DisableFog();
    EXPECT_EQ(kFogDisabled, Device().GetFogParams().mode);
    EXPECT_EQ(0.0f, Device().GetFogParams().density);
    EXPECT_EQ(1.0f, Device().GetFogParams().end);
}

TEST_F(GLES20StateTest, TextureUnitsSkipRebindingAndForgetDeletedTextures)
{
    GLuint names[2];
    glGenTextures(2, names);
    TextureID texture = (TextureID)names[0];
    GLCallRecorder gl;
    Device().SetTexture(0, texture, kTexDim2D);
    Device().SetTexture(3, texture, kTexDim2D);
    Device().SetTexture(0, texture, kTexDim2D);
    // Units are tracked one by one: 0 and 3 each bind once, and the repeat on unit 0 is skipped.
    EXPECT_EQ(2u, gl.Count("glBindTexture"));
    // The count is the highest unit used plus one, so unit 3 alone makes it 4.
    EXPECT_EQ(4, Device().GetState().textureUnitCount);
    EXPECT_EQ(0, Device().GetState().textures[3].texGen);

    Device().DeleteTexture(texture);
    // Every unit holding the texture goes back to -1. GL may hand out a deleted name again, and a
    // unit that still remembered it would skip the bind for the new texture.
    EXPECT_EQ(-1, Device().GetState().textures[0].texture);
    EXPECT_EQ(-1, Device().GetState().textures[3].texture);
    gl.Clear();
    Device().SetTexture(0, (TextureID)names[1], kTexDim2D);
    Device().SetTexture(3, (TextureID)names[1], kTexDim2D);
    EXPECT_EQ(2u, gl.Count("glBindTexture"));
    glDeleteTextures(1, &names[1]);
}

TEST_F(GLES20StateTest, TexGenModesDecideWhichChannelsFeedTheUnits)
{
    // Setting a texture, even name 0, is what counts a unit as in use for the queries below.
    Device().SetTexture(0, 0, kTexDim2D);
    Device().SetTexture(1, 0, kTexDim2D);
    float identity[16];
    for (int i = 0; i < 16; ++i)
        identity[i] = Matrix4x4f::identity[i];
    Device().SetTextureTransform(0, kTexDim2D, kTexGenObject, true, identity);
    Device().SetTextureTransform(1, kTexDim2D, kTexGenSphereMap, true, identity);
    EXPECT_TRUE(Device().IsPositionRequiredForTexGen(0));
    EXPECT_FALSE(Device().IsNormalRequiredForTexGen(0));
    EXPECT_TRUE(Device().IsNormalRequiredForTexGen(1));
    EXPECT_TRUE(Device().IsPositionRequiredForAnyTexGen());
    EXPECT_TRUE(Device().IsNormalRequiredForAnyTexGen());
    // A unit not in use needs nothing.
    EXPECT_FALSE(Device().IsPositionRequiredForTexGen(5));
}

TEST_F(GLES20StateTest, ARepeatedDrawBindsItsProgramOnce)
{
    const float white[4] = {1, 1, 1, 1};
    Device().SetColor(white);
    GLCallRecorder gl;
    DrawTriangle();
    DrawTriangle();
    // The second draw finds its program already bound, but the matrix is uploaded for each draw.
    EXPECT_EQ(1u, gl.Count("glUseProgram"));
    EXPECT_EQ(2u, gl.Count("glDrawArrays"));
    // Only the matrices the generated program declares are uploaded.
    EXPECT_EQ(2u * 1u, gl.Count("glUniformMatrix4fv"));

    // Makes the device forget the bound program, so the next draw binds it again although GL still
    // has it current.
    Device().InvalidateState();
    gl.Clear();
    DrawTriangle();
    EXPECT_EQ(1u, gl.Count("glUseProgram"));
}

TEST_F(GLES20StateTest, UnknownTexGenModesLeaveTheirMatrixAlone)
{
    // One stage showing the texture, so the program reads its coordinates.
    ShaderLang::TextureStage stage;
    TextureCombiners* combiners = ShaderLang::CreatePassTextureCombiners(Device(), &stage, 1, nullptr);
    ASSERT_NE(nullptr, combiners);
    ShaderLang::SetPassTextureCombiners(Device(), combiners, &stage, 1, nullptr);
    // The device keeps the stage settings after the combiners are deleted, as the draws below rely
    // on them. The call also sets the caller's pointer to null.
    Device().DeleteTextureCombiners(combiners);
    EXPECT_EQ(nullptr, combiners);
    float identity[16];
    for (int i = 0; i < 16; ++i)
        identity[i] = Matrix4x4f::identity[i];
    Device().SetTextureTransform(0, kTexDim2D, kTexGenDisabled, true, identity);
    GLCallRecorder gl;
    DrawTriangle();
    // The model-view-projection and the unit's texture matrix.
    EXPECT_EQ(2u, gl.Count("glUniformMatrix4fv"));

    Device().SetTextureTransform(0, kTexDim2D, (TexGenMode)7, true, identity);
    // Capturing starts after the mode is set, so the message counted below comes from the draw.
    // With no texture matrix sent for mode 7, just the model-view-projection upload remains.
    LogCapture log;
    gl.Clear();
    DrawTriangle();
    EXPECT_EQ(1u, log.CountContaining("Unknown TexGen mode 7"));
    EXPECT_EQ(1u, gl.Count("glUniformMatrix4fv"));
}

TEST_F(GLES20StateTest, RecreateResourcesDropsTheGeneratedProgramsAndRedraws)
{
    const float white[4] = {1, 1, 1, 1};
    Device().SetColor(white);
    DrawTriangle();
    EXPECT_EQ(1u, GetFixedFunctionCacheSizes().programs);
    Device().RecreateResources();
    FixedFunctionCacheSizes sizes = GetFixedFunctionCacheSizes();
    // The sizes are unsigned, so a sum of zero means that each of the three caches is empty.
    EXPECT_EQ(0u, sizes.programs + sizes.vertexShaders + sizes.fragmentShaders);
    EXPECT_EQ(kFogUnknown, Device().GetFogParams().mode);

    const float black[4] = {0, 0, 0, 1};
    Device().Clear(kGfxClearColor, black, 1.0f, 0);
    Device().SetColor(white);
    DrawTriangle();
    // The caches were empty, so a white pixel shows that the program was generated anew and works.
    EXPECT_EQ((Pixel{255, 255, 255, 255}), ReadPixel(kWidth / 2, kHeight / 2));
}
