// 1,000 quads on Mesa's OpenGL ES 2.0, each drawn with Material::SetPass and
// MeshDrawing::DrawSubMesh (the pass's program and colour uniform, the
// mesh's shared vertex buffer) against the same draws issued with raw GL
// calls (the baseline: one program, a colour and a matrix uniform and the
// buffers bound per quad), in one run.
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/MeshDrawing/MeshDrawing.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Support/GLES20BenchDevice.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Both draw loops and the item counts use this number. The grid it fills has 40 columns, so 1,000
// quads make 25 rows.
const int kQuadCount = 1000;

// The _Color default of opaque red is the colour the raw path passes to u_color, so both paths
// should fill the same pixels.
const char kShaderText[] = "Shader \"Bench\" { Properties { _Color (\"C\", Color) = (1, 0, 0, 1) } SubShader { Pass "
                           "{ Cull Off Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\n"
                           "attribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                           "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n"
                           "#endif\n\" } } } } }";

const char kRawVertexShader[] = "uniform highp mat4 u_mvp;\nattribute highp vec4 a_position;\n"
                                "void main() { gl_Position = u_mvp * a_position; }\n";
const char kRawFragmentShader[] = "uniform lowp vec4 u_color;\nvoid main() { gl_FragColor = u_color; }\n";

// Uploaded as is to the raw vertex buffers, where each corner is read as three packed floats, 12
// bytes apart.
const Vector3f kCorners[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
// The raw path's 16-bit copy of the index list given to each Mesh in the constructor; the two must
// stay equal for the draws to be comparable.
const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};

// The compile status is not read here: a shader that fails to compile makes the later link fail,
// and the constructor checks that.
GLuint Compile(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Everything both paths draw, built once. Index i in meshes, worlds, rawVertexBuffers and
// rawIndexBuffers means the same quad, so the four vectors must grow together.
struct PassScene
{
    GfxDeviceGLES20* device = nullptr;
    Orrex::Material* material = nullptr;
    std::vector<Mesh*> meshes;
    std::vector<Matrix4x4f> worlds;
    Matrix4x4f view, projection;
    std::vector<GLuint> rawVertexBuffers;
    std::vector<GLuint> rawIndexBuffers;
    GLuint rawProgram = 0;
    GLint rawMVP = -1, rawColor = -1;
    // Stays false when the constructor returns early without a device, so callers test it before
    // drawing.
    bool ready = false;

    PassScene()
    {
        device = CreateBenchDeviceGLES20();
        if (device == nullptr)
            return;
        RegisterAllClasses();
        Object::FinalizeClassRegistry();
        device->SetViewport(0, 0, 480, 320);
        view.SetIdentity();
        // With an identity view, one world unit is one pixel of the 480 by 320 viewport. A quad
        // covers only 2 by 2 pixels, which keeps fill cost small beside the cost of issuing draws.
        projection.SetOrtho(0.0f, 480.0f, 0.0f, 320.0f, -1.0f, 1.0f);
        material = Orrex::Material::CreateFromShaderText(kShaderText, 0);
        for (int i = 0; i < kQuadCount; ++i)
        {
            Mesh* mesh =
                static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
            mesh->PostLoad(4);
            mesh->SetVertices(kCorners, 4);
            const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
            mesh->ReplaceSubMeshIndices(indices, 6, 0, 0);
            meshes.push_back(mesh);
            Matrix4x4f world;
            // Column and row come from the remainder and the integer quotient: quad 85 lands at
            // (60, 24) and the last, 999, at (468, 288), still inside the viewport. The spacing of
            // 12 keeps quads from overlapping.
            world.SetTranslate(Vector3f((float)(i % 40) * 12.0f, (float)(i / 40) * 12.0f, 0.0f));
            worlds.push_back(world);

            GLuint buffers[2];
            glGenBuffers(2, buffers);
            glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners, GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
            rawVertexBuffers.push_back(buffers[0]);
            rawIndexBuffers.push_back(buffers[1]);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

        rawProgram = glCreateProgram();
        GLuint vertex = Compile(GL_VERTEX_SHADER, kRawVertexShader);
        GLuint fragment = Compile(GL_FRAGMENT_SHADER, kRawFragmentShader);
        glAttachShader(rawProgram, vertex);
        glAttachShader(rawProgram, fragment);
        // A binding takes effect only at the next link, so this precedes glLinkProgram.
        // DrawWithRawGL relies on location 0.
        glBindAttribLocation(rawProgram, 0, "a_position");
        glLinkProgram(rawProgram);
        // The shaders are still attached, so GL only marks them for deletion and keeps them while
        // the program needs them.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = GL_FALSE;
        glGetProgramiv(rawProgram, GL_LINK_STATUS, &linked);
        rawMVP = glGetUniformLocation(rawProgram, "u_mvp");
        rawColor = glGetUniformLocation(rawProgram, "u_color");
        ready = linked == GL_TRUE && material != nullptr && material->GetShader()->IsSupported();
        if (!ready)
            std::fprintf(stderr, "the bench shader or the raw program did not build\n");
    }

    void Clear()
    {
        const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(kGfxClearColor | kGfxClearDepth, clear, 1.0f, 0);
    }

    void DrawWithMaterial()
    {
        // The raw path changes program, buffer and depth state without going through the device,
        // so state remembered from earlier draws may no longer match GL.
        device->InvalidateState();
        device->SetViewport(0, 0, 480, 320);
        device->SetViewMatrix(view);
        device->SetProjectionMatrix(projection);
        Clear();
        for (int i = 0; i < kQuadCount; ++i)
        {
            // Called for every quad although the material never changes, so its per-draw cost is
            // part of the measurement. The channels it returns tell DrawSubMesh how to feed the
            // mesh to the pass.
            const ChannelAssigns* channels = material->SetPass(0);
            device->SetWorldMatrix(worlds[i]);
            MeshDrawing::DrawSubMesh(*channels, *meshes[i], 0);
        }
        // Waits for the queued commands to complete, so an iteration includes the rendering; the
        // raw path ends the same way.
        glFinish();
    }

    void DrawWithRawGL()
    {
        device->InvalidateState();
        Clear();
        glUseProgram(rawProgram);
        // Fixed state is set once per frame, outside the loop. Disabling culling matches Cull Off
        // in the shader text.
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnableVertexAttribArray(0);
        Matrix4x4f viewProjection;
        // Computed once per frame, which leaves one matrix multiplication per quad for the raw
        // path.
        MultiplyMatrices4x4(&projection, &view, &viewProjection);
        const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        for (int i = 0; i < kQuadCount; ++i)
        {
            Matrix4x4f mvp;
            MultiplyMatrices4x4(&viewProjection, &worlds[i], &mvp);
            glUniformMatrix4fv(rawMVP, 1, GL_FALSE, mvp.GetPtr());
            glUniform4fv(rawColor, 1, color);
            glBindBuffer(GL_ARRAY_BUFFER, rawVertexBuffers[i]);
            // GL records the buffer bound at this call as the attribute's source, so it must
            // follow the bind and be repeated for each quad.
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndexBuffers[i]);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glDisableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glUseProgram(0);
        glFinish();
    }
};

PassScene& Scene()
{
    // Built on first use, when a benchmark runs, rather than during static initialization; both
    // benchmarks then share the one device and scene.
    static PassScene scene;
    return scene;
}

void RawGL(benchmark::State& state)
{
    PassScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context or shader");
        return;
    }
    for (auto _ : state)
        scene.DrawWithRawGL();
    state.SetItemsProcessed(state.iterations() * kQuadCount);
}

void ThroughMaterial(benchmark::State& state)
{
    PassScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context or shader");
        return;
    }
    for (auto _ : state)
        scene.DrawWithMaterial();
    state.SetItemsProcessed(state.iterations() * kQuadCount);
}

// Initializing this constant runs the lambda, which registers both benchmarks before main starts.
const bool g_Registered = [] {
    benchmark::RegisterBenchmark("MaterialPass1000/baseline", &RawGL)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MaterialPass1000/SetPassDrawSubMesh", &ThroughMaterial)
        ->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
