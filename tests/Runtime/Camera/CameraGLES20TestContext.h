#pragma once
// Cameras on the real OpenGL ES 2.0 device over Mesa: an empty world and a
// render manager whose window is the drawable. A material the test sets
// goes with its shader at the end.

#include "CameraTestContext.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"

class CameraGLES20Test : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        GameObjectTestContext::ResetWorld();
        SetManagerInTable(kRenderManagerIndex,
                          Object::CreateByClassID(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault));
        GetRenderManager().SetWindowRect(Rectf(0, 0, kWidth, kHeight));
    }
    void TearDown() override
    {
        GameObjectTestContext::ResetWorld();
        if (material != nullptr)
        {
            Shader* shader = material->GetShader();
            Object::DestroyLocked(material);
            Object::DestroyLocked(shader);
        }
        Shader::Cleanup();
        Object::DestroyLocked(GetManagerPtrFromTable(kRenderManagerIndex));
        SetManagerInTable(kRenderManagerIndex, nullptr);
        GLES20DeviceTest::TearDown();
    }

    Material* material = nullptr;
};
