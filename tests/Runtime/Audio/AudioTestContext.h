/*
 * Lets a test run game frames and then measure what was heard. SetUp chooses the output options
 * and a fixed 0.02 s step, StartManager brings the kit up with them, Frame moves game time and mix
 * forward together, and FinishMix ends the recording and returns it. A test that wants other
 * options therefore sets them between SetUp and StartManager, and reads DSPClock before FinishMix.
 * One frame is 882 samples per channel, the figure behind the sample windows in the tests.
 */
#pragma once
// An audio world: an empty scene, a time manager stepping 0.02 s a frame and
// an audio manager whose kit mixes by game time into a WAV file, which
// FinishMix closes and reads back (interleaved stereo at 44100 Hz).

#include "GameObjectTestContext.h"
#include "Platform/soundkit/Support/SoundTestFiles.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using GameObjectTestContext::Add;
using GameObjectTestContext::NewChild;
using GameObjectTestContext::NewGameObject;
using GameObjectTestContext::TransformOf;

class AudioTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        SoundKit::ResetTestHooks();
        // The process id keeps test processes that run side by side in one directory from writing
        // the same file.
        m_WavPath = "audio-test-" + std::to_string(getpid()) + ".wav";
        GetAudioOutputOptions().wavFile = m_WavPath;
        GetAudioOutputOptions().stepped = true;
        m_Time = static_cast<TimeManager*>(
            Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        // 50 captured frames a second make each step exactly 0.02 s, whatever the machine's speed.
        m_Time->SetCaptureFramerate(50);
        SetManagerInTable(kTimeManagerIndex, m_Time);
        SetIsPlaying(true);
    }
    void TearDown() override
    {
        // The scene goes first, while its sources and listeners still have a manager to sign off
        // from; then the manager, and the clips last, when nothing plays them any more.
        WorldTest::TearDown();
        DestroyManager();
        SetManagerInTable(kTimeManagerIndex, nullptr);
        Object::DestroyLocked(m_Time);
        SetIsPlaying(false);
        for (Object* clip : m_Clips)
            Object::DestroyLocked(clip);
        m_Clips.clear();
        SoundKit::ResetTestHooks();
        GetAudioOutputOptions() = AudioOutputOptions();
        // Setting AUDIO_TEST_KEEP in the environment leaves the WAV behind for listening.
        if (getenv("AUDIO_TEST_KEEP") == nullptr)
            std::remove(m_WavPath.c_str());
    }

    // A manager as "mainData" loads it, with the given speaker mode.
    AudioManager& StartManager(int speakerMode = 2)
    {
        m_Manager = static_cast<AudioManager*>(
            Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kAudioManagerIndex, m_Manager);
        // The speaker mode has to be in place before PostLoad, after which the sound system is
        // running.
        if (speakerMode != 2)
            m_Manager->SetSpeakerModeSetting(speakerMode);
        m_Manager->PostLoad(1);
        return *m_Manager;
    }
    void DestroyManager()
    {
        if (m_Manager == nullptr)
            return;
        // The table entry is cleared first, so a lookup during the destruction does not find a
        // half-destroyed manager.
        SetManagerInTable(kAudioManagerIndex, nullptr);
        Object::DestroyLocked(m_Manager);
        m_Manager = nullptr;
    }

    // A loaded clip from a WAV of `samples` (mono unless channels says otherwise).
    AudioClip& NewClip(const std::vector<float>& samples, int rate = 44100, bool is3D = false, int stream = 0,
                       TestFileFormat format = kTestWav16, int channels = 1)
    {
        AudioClip* clip = static_cast<AudioClip*>(
            Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        const std::vector<unsigned char> bytes = EncodeTestFile(samples, rate, channels, format);
        clip->SetAudioData(bytes.data(), bytes.size(), SoundKit::kSoundTypeWAV, 0, stream, is3D);
        clip->PostLoad(1);
        // The fixture owns the clip and destroys it in TearDown; tests only borrow the reference.
        m_Clips.push_back(clip);
        return *clip;
    }

    AudioSource& NewSource(const char* name, AudioClip* clip, Vector3f position = Vector3f(0, 0, 0))
    {
        Orrex::GameObject& gameObject = NewGameObject(name);
        TransformOf(gameObject).SetPosition(position);
        AudioSource& source = static_cast<AudioSource&>(Add(gameObject, ClassID::AudioSource));
        // Without this a source could start by itself and shift the sample positions a test counts
        // on.
        source.SetPlayOnAwake(false);
        source.SetAudioClip(clip);
        return source;
    }

    AudioListener& NewListener(Vector3f position = Vector3f(0, 0, 0))
    {
        Orrex::GameObject& gameObject = NewGameObject("Listener");
        TransformOf(gameObject).SetPosition(position);
        return static_cast<AudioListener&>(Add(gameObject, ClassID::AudioListener));
    }

    // One player frame of audio work: the clock, the fixed step, the frame.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves first, so both manager updates work with the new frame's time.
            m_Time->Update();
            m_Manager->FixedUpdate();
            m_Manager->Update();
        }
    }

    uint64_t DSPClock()
    {
        unsigned int high = 0, low = 0;
        m_Manager->GetSoundSystem()->GetDSPClock(&high, &low);
        // The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
        return (uint64_t(high) << 32) | low;
    }

    // Closes the kit and reads the whole mix back.
    std::vector<float> FinishMix()
    {
        // The file is complete only once the kit has closed it. The manager object stays alive
        // until TearDown.
        m_Manager->CloseSoundSystem();
        return ReadWavFloats(m_WavPath);
    }

    AudioManager* m_Manager = nullptr;
    TimeManager* m_Time = nullptr;
    std::vector<Object*> m_Clips;
    std::string m_WavPath;
};
