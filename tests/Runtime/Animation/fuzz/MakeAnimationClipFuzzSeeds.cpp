// Writes the seed corpus of the clip fuzz target:
//   MakeAnimationClipFuzzSeeds SEEDS WORK_DIR
// clips with every curve kind and events, stored plain and with compressed
// rotation curves. Both folders are emptied first; the work folder is where
// the fuzzer keeps what it finds.

#include "FuzzAnimationClip.h"

#include "Runtime/Serialize/TransferObjectBytes.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
void FillClip(AnimationClip& clip)
{
    clip.SetSampleRate(30.0f);
    clip.GetRotationCurves().emplace_back();
    QuaternionCurve& rotation = clip.GetRotationCurves().back();
    rotation.path = "Arm";
    rotation.curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    rotation.curve.AddKey(KeyframeTpl<Quaternionf>(0.5f, Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f)));
    rotation.curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0.0f, 1.0f, 0.0f, 0.0f)));
    for (int i = 0; i < 3; ++i)
        rotation.curve.SmoothTangent(i, 0.0f);
    AnimationCurve y;
    y.AddKeyAndSmooth(0.0f, 0.0f);
    y.AddKeyAndSmooth(0.5f, 1.0f);
    y.AddKeyAndSmooth(1.0f, 0.0f);
    clip.SetCurve("", 4, PPtr<MonoScript>(), "localPosition.y", &y);
    clip.SetCurve("Arm", 4, PPtr<MonoScript>(), "localScale.x", &y);
    clip.SetCurve("", 114, PPtr<MonoScript>(), "pulse", &y);
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "OnBobTop";
    event.intParameter = 7;
    clip.AddEvent(event);
}

void WriteStored(const std::string& folder, const std::string& name, bool compressed)
{
    AnimationClip* clip = NewFuzzAnimationClip();
    clip->SetName(name.c_str());
    FillClip(*clip);
    clip->SetCompressed(compressed);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToBytes(*clip, 0, bytes);
    DeleteObject(clip);
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || InitializeAnimationClipFuzzing() != 0)
        return 2;
    for (int i = 1; i < argc; ++i)
    {
        std::filesystem::remove_all(argv[i]);
        std::filesystem::create_directories(argv[i]);
    }
    WriteStored(argv[1], "plain", false);
    WriteStored(argv[1], "compressed", true);
    return 0;
}
