#pragma once
// Lens flares seen by a camera at (0, 0, -10) looking along +z with a
// FlareLayer, the current camera of the render manager, over the recording
// device (which keeps every chunk); the time manager steps frames of a
// fixed length and the player is in play mode.

#include "RendererTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Flare/Flare.h"
#include "Runtime/Camera/Flare/FlareManager.h"
#include "Runtime/Camera/Flare/LensFlare.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

#include <vector>

class FlareTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        m_Device.SetKeepChunks(true);
        SetGfxDevice(&m_Device);
        m_Camera = &NewFlareCamera("camera");
        GetRenderManager().SetCurrentCamera(m_Camera);
        m_Time = Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault);
        m_Time->Reset();
        SetManagerInTable(kTimeManagerIndex, m_Time);
        SetIsPlaying(true);
    }
    void TearDown() override
    {
        SetIsPlaying(false);
        GetRenderManager().SetCurrentCamera(nullptr);
        GameObjectTestContext::ResetWorld();
        for (Object* object : m_Assets)
            Object::DestroyLocked(object);
        RendererTest::TearDown();
        SetGfxDevice(nullptr);
        SetManagerInTable(kTimeManagerIndex, nullptr);
        Object::DestroyLocked(m_Time);
    }
    Camera& NewFlareCamera(const char* name)
    {
        Camera& camera = NewCamera(name);
        TransformOf(*camera.GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -10));
        Add(*camera.GetGameObjectPtr(), ClassID::FlareLayer);
        return camera;
    }
    // A frame of 1 / rate seconds, then the fade step for the current camera.
    void Frame(int rate)
    {
        GetTimeManager().SetCaptureFramerate(rate);
        GetTimeManager().Update();
        GetFlareManager().Update();
    }
    LensFlare& NewLensFlare(const Vector3f& position, int layer = 0)
    {
        Orrex::GameObject& gameObject = NewGameObject("lamp");
        gameObject.SetLayer(layer);
        TransformOf(gameObject).SetPosition(position);
        return static_cast<LensFlare&>(Add(gameObject, ClassID::LensFlare));
    }
    Flare& NewFlare()
    {
        Flare* flare = static_cast<Flare*>(Object::CreateByClassID(ClassID::Flare, 0, kMemBaseObject, kCreateObjectDefault));
        flare->Reset();
        m_Assets.push_back(flare);
        return *flare;
    }
    // A white RGBA texture of the size.
    Texture2D& NewTexture(int width, int height)
    {
        Texture2D* texture =
            static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        EXPECT_TRUE(texture->InitStorage(width, height, kTexFormatRGBA32, 0, 1));
        m_Assets.push_back(texture);
        return *texture;
    }
    float FadeOf(int handle, const Camera* camera = nullptr) const
    {
        const std::vector<float>* fades = GetFlareManager().GetFades(camera != nullptr ? *camera : *m_Camera);
        return fades != nullptr && handle >= 0 && size_t(handle) < fades->size() ? (*fades)[handle] : -1.0f;
    }
    const FlareRecord& RecordOf(int handle) const { return GetFlareManager().GetRecords().at(handle); }

    RecordingGfxDevice m_Device;
    Camera* m_Camera = nullptr;
    Object* m_Time = nullptr;
    std::vector<Object*> m_Assets;
};
