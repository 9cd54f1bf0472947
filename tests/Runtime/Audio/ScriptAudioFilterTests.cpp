// Script audio filters on the real managed runtime: the fixture scripts'
// OnAudioFilterRead runs on the kit's mix of a source, measured in the mixed
// WAV; disabled, throwing and generating scripts; a mixing thread that
// cannot attach to the runtime.

#include "ScriptTestContext.h"
#include "Support/CallbackSlotHolder.h"
#include "Support/LogCapture.h"

#include "Platform/soundkit/Support/SoundTestFiles.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mono/AssemblyReloadCount.h"
#include "Runtime/Mono/ManagedThreadAttach.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cmath>
#include <unistd.h>

using ScriptTestContext::AddScript;
using ScriptTestContext::FixtureClass;
using ScriptTestContext::NewGameObject;

namespace
{
// Plays a constant or script-made signal through a script's audio callback, then compares the
// mixed level, block by block, with the calls the script counted. A test that mixes builds a
// source and script, mixes blocks on its own thread or a second one, and ends with Mix, which
// closes the sound system and reads back what was written since SetUp. Levels are therefore
// addressed by block number from the start of the test, in blocks of 1024 stereo frames. The call
// counts are static fields of the fixture classes, read through the current scripting domain.
const size_t kBlockFrames = 1024;

// The vtable is taken for the current domain at each call, so after a reload this reads the new
// domain's copy of the field.
int StaticInt(const char* className, const char* fieldName)
{
    MonoClass* klass = FixtureClass(className);
    MonoClassField* field = mono_class_get_field_from_name(klass, fieldName);
    int value = -1;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), field, &value);
    return value;
}

// Statics belong to the class and not to an instance, so counts from an earlier test in the same
// domain would otherwise carry over.
void ClearStaticInts(const char* className, std::initializer_list<const char*> fieldNames)
{
    MonoClass* klass = FixtureClass(className);
    for (const char* name : fieldNames)
    {
        int zero = 0;
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass),
                                    mono_class_get_field_from_name(klass, name), &zero);
    }
}

// Mean of the absolute left samples over whole blocks from `firstBlock`.
double MeanLevel(const std::vector<float>& mix, size_t firstBlock, size_t blocks)
{
    double sum = 0.0;
    const size_t first = firstBlock * kBlockFrames, count = blocks * kBlockFrames;
    // A range past the end gives -1, which no mean of absolute values can equal, so a mix that
    // came out too short fails the level check. Blocks 4 and 5, for example, need 6 * 1024 * 2 =
    // 12288 floats.
    if ((first + count) * 2 > mix.size())
        return -1.0;
    for (size_t i = first; i < first + count; ++i)
        sum += std::fabs(mix[i * 2]);
    return sum / double(count);
}

class ScriptAudioFilterTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        SoundKit::ResetTestHooks();
        // The process id keeps test processes that run side by side from writing to the same file.
        m_WavPath = "script-filter-" + std::to_string(getpid()) + ".wav";
        GetAudioOutputOptions().wavFile = m_WavPath;
        // With stepped output the tests advance the mix through MixBlocks, which lets them expect
        // exact call counts.
        GetAudioOutputOptions().stepped = true;
        m_Manager = static_cast<AudioManager*>(
            Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kAudioManagerIndex, m_Manager);
        m_Manager->PostLoad(1);
        ClearStaticInts("HalfGainFilter", {"calls", "lastLength", "lastChannels"});
        ClearStaticInts("ThrowingFilter", {"calls"});
    }
    void TearDown() override
    {
        ScriptTest::TearDown();
        SetManagerInTable(kAudioManagerIndex, nullptr);
        Object::DestroyLocked(m_Manager);
        if (m_Clip != nullptr)
            Object::DestroyLocked(m_Clip);
        // The options are shared state; left as they are, the next test would inherit this WAV
        // path and the stepped mode.
        GetAudioOutputOptions() = AudioOutputOptions();
        std::remove(m_WavPath.c_str());
    }

    // A playing 2-D source of a constant 0.5, with the fixture script after it.
    AudioSource& PlayConstantThrough(const char* scriptClass)
    {
        Orrex::GameObject& gameObject = NewGameObject("Filtered");
        AudioSource& source = static_cast<AudioSource&>(Add(gameObject, ClassID::AudioSource));
        // Off before the clip is set, so that only the explicit Play below starts the source.
        source.SetPlayOnAwake(false);
        m_Clip = static_cast<AudioClip*>(
            Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        // One second of mono at 44100 Hz, looped below. Being constant, it has the same level in
        // each block, so a changed level can only come from what the filter did.
        const std::vector<unsigned char> bytes =
            EncodeTestFile(std::vector<float>(44100, 0.5f), 44100, 1, kTestWav16);
        m_Clip->SetAudioData(bytes.data(), bytes.size(), SoundKit::kSoundTypeWAV, 0, 0, false);
        m_Clip->PostLoad(1);
        source.SetAudioClip(m_Clip);
        source.SetLoop(true);
        if (scriptClass != nullptr)
            AddScript(gameObject, scriptClass);
        source.Play();
        // Play alone is not relied on to start the sound: the scheduled sources are processed
        // here, so the source is heard from block 0 on.
        m_Manager->ProcessScheduledSources();
        return source;
    }

    static Orrex::Component& Add(Orrex::GameObject& gameObject, int classID)
    {
        std::string error;
        Orrex::Component* component = AddComponent(gameObject, classID, nullptr, &error);
        EXPECT_NE(nullptr, component) << error;
        return *component;
    }

    // Ends the mixing for a test: the sound system is closed before the file is read, so nothing
    // can be mixed afterwards. The result holds the blocks mixed earlier in the test as well, and
    // Mix(0) just closes and reads.
    std::vector<float> Mix(int blocks)
    {
        m_Manager->GetSoundSystem()->MixBlocks(blocks);
        m_Manager->CloseSoundSystem();
        return ReadWavFloats(m_WavPath);
    }

    AudioManager* m_Manager = nullptr;
    AudioClip* m_Clip = nullptr;
    std::string m_WavPath;
};
} // namespace

// The clip is mono, yet the script gets 2 channels and 1024 * 2 = 2048 floats per call, one call
// per block. Halving 0.5 leaves 0.25, measured over blocks 1 to 6 of 0 to 7.
TEST_F(ScriptAudioFilterTest, AScriptSeesStereoBlocksAndWhatItLeavesIsHeard)
{
    PlayConstantThrough("HalfGainFilter");
    const std::vector<float> mix = Mix(8);
    EXPECT_NEAR(0.25, MeanLevel(mix, 1, 6), 0.002);
    EXPECT_EQ(8, StaticInt("HalfGainFilter", "calls"));
    EXPECT_EQ(int(kBlockFrames * 2), StaticInt("HalfGainFilter", "lastLength"));
    EXPECT_EQ(2, StaticInt("HalfGainFilter", "lastChannels"));
}

TEST_F(ScriptAudioFilterTest, ADisabledScriptIsNotCalledAndItsUnitIsBypassed)
{
    AudioSource& source = PlayConstantThrough("HalfGainFilter");
    MonoBehaviour* behaviour =
        static_cast<MonoBehaviour*>(source.GetGameObjectPtr()->QueryComponent(ClassID::MonoBehaviour));
    ASSERT_NE(nullptr, behaviour);
    // Disabled after the source has started, so the filter is already part of a playing sound when
    // it has to drop out.
    behaviour->SetEnabled(false);
    const std::vector<float> mix = Mix(6);
    EXPECT_NEAR(0.5, MeanLevel(mix, 1, 4), 0.002);
    EXPECT_EQ(0, StaticInt("HalfGainFilter", "calls"));
}

// An exception must neither stop later calls nor damage the sound: five blocks give five calls,
// five log entries and the unchanged 0.5.
TEST_F(ScriptAudioFilterTest, AThrowingScriptLogsOncePerBlockAndLeavesTheBlock)
{
    PlayConstantThrough("ThrowingFilter");
    LogCapture log;
    const std::vector<float> mix = Mix(5);
    EXPECT_EQ(5, StaticInt("ThrowingFilter", "calls"));
    EXPECT_EQ(5u, log.CountContaining("filter broke"));
    EXPECT_NEAR(0.5, MeanLevel(mix, 1, 3), 0.002);
}

TEST_F(ScriptAudioFilterTest, AClipLessSourcePlaysTheScriptUntilTheFilterIsCleanedUp)
{
    Orrex::GameObject& gameObject = NewGameObject("Generator");
    AudioSource& source = static_cast<AudioSource&>(Add(gameObject, ClassID::AudioSource));
    source.SetPlayOnAwake(false);
    MonoBehaviour& behaviour = AddScript(gameObject, "ConstantGenerator");
    source.Play();
    m_Manager->ProcessScheduledSources();
    // With no clip set, the channel exists because of the script filter, which in turn remembers
    // the source it plays for.
    ASSERT_NE(0u, source.GetMainChannel());
    ASSERT_NE(nullptr, behaviour.GetAudioCustomFilter());
    EXPECT_EQ(&source, behaviour.GetAudioCustomFilter()->GetPlayingSource());
    EXPECT_TRUE(source.IsPlaying());
    m_Manager->GetSoundSystem()->MixBlocks(4);

    // Has to come before Mix, which closes the system. Cleanup stops the source and forgets it but
    // leaves the filter object in place, so it can still be asked for its source below.
    behaviour.GetAudioCustomFilter()->Cleanup();
    EXPECT_EQ(0u, source.GetMainChannel());
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(nullptr, behaviour.GetAudioCustomFilter()->GetPlayingSource());
    const std::vector<float> mix = Mix(2);
    EXPECT_NEAR(0.25, MeanLevel(mix, 1, 2), 0.01);
    // Four blocks were mixed before Cleanup and two after it, so blocks 4 and 5 are the silent
    // ones.
    EXPECT_NEAR(0.0, MeanLevel(mix, 4, 2), 1e-6);
}

TEST_F(ScriptAudioFilterTest, AScriptWithoutTheCallbackMakesNoFilter)
{
    Orrex::GameObject& gameObject = NewGameObject("Plain");
    AudioSource& source = static_cast<AudioSource&>(Add(gameObject, ClassID::AudioSource));
    MonoBehaviour& behaviour = AddScript(gameObject, "Findable");
    std::vector<SoundKit::DSP*> units;
    EXPECT_FALSE(source.GetFilterDSPs(units, true));
    EXPECT_EQ(nullptr, behaviour.GetAudioCustomFilter());
}

namespace
{
void* MixTwoBlocks(void* system)
{
    static_cast<SoundKit::System*>(system)->MixBlocks(2);
    return nullptr;
}
} // namespace

TEST_F(ScriptAudioFilterTest, AFifthCallbackThreadPassesTheBlockThrough)
{
    PlayConstantThrough("HalfGainFilter");
    // Takes every slot for attached managed threads, so the mixing thread started below finds none
    // left. The slots have to be held before that thread runs.
    CallbackSlotHolder holders[kMaxAttachedManagedThreads];
    for (CallbackSlotHolder& holder : holders)
        holder.Hold(mono_domain_get());
    LogCapture log;
    Thread mixer;
    mixer.Run(&MixTwoBlocks, m_Manager->GetSoundSystem());
    // Waiting for the thread makes it certain that both blocks are mixed before the slots are
    // released and the counts read.
    mixer.WaitForExit();
    for (CallbackSlotHolder& holder : holders)
        holder.Release();
    EXPECT_EQ(0, StaticInt("HalfGainFilter", "calls"));
    // Two blocks failed to reach the script, but the failure is logged once and not per block.
    EXPECT_EQ(1u, log.CountContaining("could not attach to the managed runtime"));
    // Once a slot is free again the script runs on that thread.
    mixer.Run(&MixTwoBlocks, m_Manager->GetSoundSystem());
    mixer.WaitForExit();
    EXPECT_EQ(2, StaticInt("HalfGainFilter", "calls"));
    // Mixes nothing more. Blocks 0 and 1 passed through at 0.5, and blocks 2 and 3, mixed with a
    // free slot, were halved to 0.25.
    const std::vector<float> mix = Mix(0);
    EXPECT_NEAR(0.5, MeanLevel(mix, 0, 2), 0.002);
    EXPECT_NEAR(0.25, MeanLevel(mix, 2, 2), 0.002);
}

// A reload of the scripting domain while a script filter plays: the arrays
// handed to scripts go before the old domain does and are made again in the
// new one, which the mixing thread then attaches to. Blocks mixed while the
// behaviour has no instance pass through; once it has its new one the
// filter runs again.
TEST_F(ScriptAudioFilterTest, AReloadOfTheScriptingDomainWhileAFilterPlaysKeepsItRunning)
{
    AudioSource& source = PlayConstantThrough("HalfGainFilter");
    MonoBehaviour* behaviour =
        static_cast<MonoBehaviour*>(source.GetGameObjectPtr()->QueryComponent(ClassID::MonoBehaviour));
    ASSERT_NE(nullptr, behaviour);
    Thread mixer;
    // Mixing on a second thread means that a thread other than the one reloading has used the old
    // domain before it goes.
    mixer.Run(&MixTwoBlocks, m_Manager->GetSoundSystem());
    mixer.WaitForExit();
    EXPECT_EQ(2, StaticInt("HalfGainFilter", "calls"));
    const unsigned reloads = GetAssemblyReloadCount();

    {
        // The reload names the live scripts it finds, as the player's would.
        LogCapture log;
        ASSERT_EQ(GetMonoManager().ReloadAssembly(AssemblyMask(2, true)), MonoManager::kEverythingLoaded);
    }
    ASSERT_EQ(reloads + 1, GetAssemblyReloadCount());
    // The arrays are the new domain's (which may take the old one's address).
    ASSERT_NE(nullptr, m_Manager->GetScriptBuffers());
    EXPECT_EQ(mono_domain_get(), m_Manager->GetScriptBuffers()->GetDSPReadDomain());
    // The behaviour outlives the reload but its managed object does not, so the next two blocks
    // have no script object to call.
    EXPECT_EQ(nullptr, behaviour->GetInstance());
    mixer.Run(&MixTwoBlocks, m_Manager->GetSoundSystem());
    mixer.WaitForExit();

    // Every script finds its class in the new domain; the behaviour gets its
    // new instance, whose class counts from zero.
    vector_labeled<Object*> scripts;
    Object::FindAllDerivedObjectPointers(ClassID::MonoScript, &scripts, false);
    for (Object* script : scripts)
        static_cast<MonoScript*>(script)->ResolveClass();
    behaviour->SetupMonoInstance(nullptr);
    ASSERT_NE(nullptr, behaviour->GetInstance());
    mixer.Run(&MixTwoBlocks, m_Manager->GetSoundSystem());
    mixer.WaitForExit();
    // Two and not four: the first two calls were counted in the old domain's class.
    EXPECT_EQ(2, StaticInt("HalfGainFilter", "calls"));

    const std::vector<float> mix = Mix(0);
    // Blocks 0 and 1 come from before the reload, 2 and 3 from the time without an instance, and 4
    // and 5 from the new instance.
    EXPECT_NEAR(0.25, MeanLevel(mix, 1, 1), 0.002);
    EXPECT_NEAR(0.5, MeanLevel(mix, 2, 2), 0.002) << "passed through while the behaviour had no instance";
    EXPECT_NEAR(0.25, MeanLevel(mix, 4, 2), 0.002);
}
