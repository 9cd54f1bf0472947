// A cube map uploaded through the OpenGL ES 2.0 device on Mesa: each face to
// its own target, read back through a cube sampler.

#include "Runtime/Texture/Cubemap.h"
#include "opengles20/Support/GLCallRecorder.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"
#include "opengles20/Support/TestShaderProgram.h"

#include <GLES2/gl2.h>

namespace
{
using CubemapGLES20Test = GLES20DeviceTest;

// Fills the drawable with the cube's texel in the direction u_direction.
GLuint BuildCubeSamplerProgram()
{
    // The direction is a uniform, so one draw samples a single point of the cube for every pixel.
    // Binding a_position to location 0 matches the attribute set up in the test.
    return LinkTestProgram("attribute vec4 a_position;\n"
                           "void main() { gl_Position = a_position; }\n",
                           "precision mediump float;\n"
                           "uniform samplerCube u_cube; uniform vec3 u_direction;\n"
                           "void main() { gl_FragColor = textureCube(u_cube, u_direction); }\n",
                           {{0, "a_position"}});
}

// Gives each face its own colour, checks the upload calls, then samples along each axis to see
// that every face ended up where its direction points.
TEST_F(CubemapGLES20Test, SixFacesGoToTheirTargetsAndSampleByDirection)
{
    Cubemap* cube = ORREX_NEW(Cubemap, kMemTexture)(kMemTexture, kCreateObjectDefault);
    Object::AssignRuntimeInstanceID(cube);
    cube->Reset();
    ASSERT_TRUE(cube->InitStorage(4, 4, kTexFormatRGBA32, 0, 6));
    // The colours differ so that swapped faces are noticed. The last alpha of 128 also shows that
    // alpha is carried through.
    const Pixel colors[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},  {0, 0, 255, 255},
                             {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 128}};
    for (int face = 0; face < 6; ++face)
        for (int texel = 0; texel < 16; ++texel)
        {
            // Faces are stored one after another, GetCompleteImageSize bytes apart.
            uint8_t* bytes = cube->GetRawImageData() + face * cube->GetCompleteImageSize() + texel * 4;
            bytes[0] = colors[face].r;
            bytes[1] = colors[face].g;
            bytes[2] = colors[face].b;
            bytes[3] = colors[face].a;
        }
    {
        // The recorder exists before Apply and ends with the block, so it sees the upload but none
        // of the drawing calls below.
        GLCallRecorder recorder;
        cube->Apply(false);
        const std::vector<RecordedGLCall> uploads = recorder.Find("glTexImage2D");
        ASSERT_EQ(6u, uploads.size());
        for (int face = 0; face < 6; ++face)
        {
            // The GL face targets are consecutive: +X, -X, +Y, -Y, +Z, -Z. Arguments 1, 3 and 4 of
            // glTexImage2D are level, width and height; six calls at level 0 mean no mips were
            // sent.
            EXPECT_EQ(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, int(uploads[face].args[0])) << face;
            EXPECT_EQ(0, uploads[face].args[1]);
            EXPECT_EQ(4, uploads[face].args[3]);
            EXPECT_EQ(4, uploads[face].args[4]);
        }
    }
    ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());

    const GLuint program = BuildCubeSamplerProgram();
    glUseProgram(program);
    // With no buffer bound, glVertexAttribPointer takes quad as a client memory address. With one
    // bound, the pointer would be read as an offset into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Blending would mix the last face's alpha of 128 with what is already drawn, and depth or
    // cull tests could drop the quad.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, GLuint(cube->GetTextureID()));
    glUniform1i(glGetUniformLocation(program, "u_cube"), 0);
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    // The component with the largest magnitude selects the face: (0.1, -1, 0.2) hits -Y, index 3.
    // The order therefore has to match the colours.
    const float directions[6][3] = {{1, 0.1f, 0.2f}, {-1, 0.1f, 0.2f}, {0.1f, 1, 0.2f},
                                    {0.1f, -1, 0.2f}, {0.1f, 0.2f, 1}, {0.1f, 0.2f, -1}};
    for (int face = 0; face < 6; ++face)
    {
        glUniform3f(glGetUniformLocation(program, "u_direction"), directions[face][0], directions[face][1],
                    directions[face][2]);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        EXPECT_EQ(colors[face], ReadPixel(kWidth / 2, kHeight / 2)) << "face " << face;
    }
    // The attribute still points at the local quad array, so it is switched off before the array
    // goes out of scope.
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    Object::DestroyLocked(cube);
}
} // namespace
