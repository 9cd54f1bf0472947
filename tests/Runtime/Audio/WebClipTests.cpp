// Downloaded clips over a real download from a server on 127.0.0.1 that
// sends a WAV or an MP3 in two parts, with and without a Content-Length:
// streamed, the clip plays while the second part is held back; not
// streamed, it is ready only once the download is complete.

#include "AudioTestContext.h"
#include "Support/LocalHTTPServer.h"
#include "Support/LogCapture.h"

#include "Platform/uikit/RunLoop.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
const size_t kFrames = 22050;
const size_t kFirstFrames = 8192; // in the first part, 0.5; the rest 0.25

std::vector<float> TwoLevels()
{
    std::vector<float> samples(kFrames, 0.25f);
    std::fill(samples.begin(), samples.begin() + kFirstFrames, 0.5f);
    return samples;
}

// Serves a file: its first part, then the rest once released. By default
// the WAV, its first part the header and the first frames.
class HeldBackServer
{
public:
    explicit HeldBackServer(bool withLength)
        : HeldBackServer(withLength, EncodeTestFile(TwoLevels(), 44100, 1, kTestWav16), "clip.wav", 0)
    {
    }
    HeldBackServer(bool withLength, std::vector<unsigned char> body, const std::string& name, size_t firstBytes)
        : m_Body(std::move(body))
        , m_Name(name)
        , m_FirstBytes(firstBytes != 0 ? firstBytes : m_Body.size() - (kFrames - kFirstFrames) * 2)
        , m_Server([this, withLength](const HTTPServerRequest&, HTTPServerConnection& connection) {
            std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
            if (withLength)
                head += "Content-Length: " + std::to_string(m_Body.size()) + "\r\n";
            connection.Write(head + "\r\n");
            const size_t first = FirstPartBytes();
            connection.Write(m_Body.data(), first);
            while (!m_Release.load())
                Thread::Sleep(0.002);
            connection.Write(m_Body.data() + first, m_Body.size() - first);
        })
    {
    }
    ~HeldBackServer()
    {
        m_Release = true;
        m_Server.Stop();
    }

    std::string URL() const { return m_Server.BaseURL() + "/music/" + m_Name; }
    size_t FirstPartBytes() const { return m_FirstBytes; }
    void Release() { m_Release = true; }

private:
    std::vector<unsigned char> m_Body;
    std::string m_Name;
    size_t m_FirstBytes;
    std::atomic<bool> m_Release{false};
    LocalHTTPServer m_Server;
};

struct Download
{
    iPhoneWWW* www;
    explicit Download(const std::string& url) : www(new iPhoneWWW(url.c_str(), nullptr, -1, {}, false, 0))
    {
        www->Retain();
    }
    ~Download() { www->Release(); }
    // Serves the run loop until `received` bytes are in, or done.
    bool RunUntil(size_t received)
    {
        const double until = RunLoop::Now() + 20.0;
        while (www->GetReceivedSize() < received && !www->IsDone() && RunLoop::Now() < until)
            GetMainRunLoop().RunInMode(0.005, true);
        return www->GetReceivedSize() >= received;
    }
    bool RunUntilDone()
    {
        const double until = RunLoop::Now() + 20.0;
        while (!www->IsDone() && RunLoop::Now() < until)
            GetMainRunLoop().RunInMode(0.005, true);
        return www->IsDone();
    }
};

double MeanLeft(const std::vector<float>& mix, size_t first, size_t count)
{
    double sum = 0.0;
    for (size_t i = first; i < first + count && i * 2 < mix.size(); ++i)
        sum += mix[i * 2];
    return sum / double(count);
}

// The left channel without its wholly silent blocks. A stream whose reader
// is late (a loaded machine) is silent for a block and keeps its place: the
// blocks that play are the clip in order all the same.
std::vector<float> AudibleLeft(const std::vector<float>& mix)
{
    const size_t kBlockFrames = 1024;
    std::vector<float> audible;
    for (size_t block = 0; block * kBlockFrames * 2 < mix.size(); ++block)
    {
        std::vector<float> left;
        for (size_t i = block * kBlockFrames; i < (block + 1) * kBlockFrames && i * 2 < mix.size(); ++i)
            left.push_back(mix[i * 2]);
        if (std::any_of(left.begin(), left.end(), [](float sample) { return sample != 0.0f; }))
            audible.insert(audible.end(), left.begin(), left.end());
    }
    return audible;
}

double Mean(const std::vector<float>& samples, size_t first, size_t count)
{
    double sum = 0.0;
    for (size_t i = first; i < first + count && i < samples.size(); ++i)
        sum += samples[i];
    return sum / double(count);
}

class WebClipTest : public AudioTest, public ::testing::WithParamInterface<bool>
{
protected:
    AudioClip& NewWebClip()
    {
        AudioClip* clip = static_cast<AudioClip*>(
            Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        m_Clips.push_back(clip);
        return *clip;
    }
    void Mix(int blocks) { m_Manager->GetSoundSystem()->MixBlocks(blocks); }

    // Plays the body, held back after firstBytes, looping: 4 blocks before
    // the download completes and 150 after, through which the source plays
    // on and its time goes back to the start with each pass. The mix.
    std::vector<float> PlayLooping(const std::vector<unsigned char>& body, const char* name, size_t firstBytes)
    {
        StartManager();
        HeldBackServer server(GetParam(), body, name, firstBytes);
        Download download(server.URL());
        EXPECT_TRUE(download.RunUntil(server.FirstPartBytes()));
        AudioClip& clip = NewWebClip();
        EXPECT_TRUE(clip.InitWithWWW(download.www, true, 0));
        AudioSource& source = NewSource("Radio", &clip);
        source.SetLoop(true);
        source.Play();
        m_Manager->ProcessScheduledSources();
        EXPECT_TRUE(source.IsPlaying());
        Mix(4);
        server.Release();
        EXPECT_TRUE(download.RunUntilDone());
        float latest = 0.0f;
        int wraps = 0;
        for (int block = 0; block < 150; ++block)
        {
            Mix(1);
            const float time = source.GetSecPosition();
            wraps += time < latest;
            latest = time;
        }
        EXPECT_TRUE(source.IsPlaying());
        EXPECT_GE(wraps, 3);
        EXPECT_LT(latest, 1.1f);
        return FinishMix();
    }
};
} // namespace

TEST_P(WebClipTest, AStreamedDownloadPlaysWhileItArrives)
{
    StartManager();
    HeldBackServer server(GetParam());
    Download download(server.URL());
    ASSERT_TRUE(download.RunUntil(server.FirstPartBytes()));
    AudioClip& clip = NewWebClip();
    ASSERT_TRUE(clip.InitWithWWW(download.www, true, 0));
    EXPECT_EQ(SoundKit::kSoundTypeWAV, clip.GetType());
    EXPECT_TRUE(clip.ReadyToPlay());
    EXPECT_EQ(44100, clip.GetFrequency());
    AudioSource& source = NewSource("Radio", &clip);
    source.Play();
    m_Manager->ProcessScheduledSources();
    ASSERT_TRUE(source.IsPlaying());
    Mix(6); // 6144 of the 8192 frames that have come
    EXPECT_FALSE(download.www->IsDone());

    server.Release();
    ASSERT_TRUE(download.RunUntilDone());
    // 17 blocks finish the clip; a few more for blocks a late read silenced.
    Mix(17 + 8);
    const std::vector<float> audible = AudibleLeft(FinishMix());
    // The clip's 22050 frames end inside the 22nd block that plays.
    ASSERT_EQ(22u * 1024, audible.size());
    EXPECT_NEAR(0.5, Mean(audible, 0, kFirstFrames), 1e-3);
    EXPECT_NEAR(0.25, Mean(audible, kFirstFrames, kFrames - kFirstFrames), 1e-3);
    EXPECT_NEAR(0.0, Mean(audible, kFrames, audible.size() - kFrames), 1e-6);
}

TEST_P(WebClipTest, ADownloadThatIsNotStreamedPlaysOnceComplete)
{
    StartManager();
    HeldBackServer server(GetParam());
    Download download(server.URL());
    ASSERT_TRUE(download.RunUntil(server.FirstPartBytes()));
    AudioClip& clip = NewWebClip();
    ASSERT_TRUE(clip.InitWithWWW(download.www, false, 0));
    EXPECT_FALSE(clip.ReadyToPlay());
    AudioSource& source = NewSource("Radio", &clip);
    source.Play();
    m_Manager->ProcessScheduledSources();
    EXPECT_FALSE(source.IsPlaying());

    server.Release();
    ASSERT_TRUE(download.RunUntilDone());
    EXPECT_TRUE(clip.ReadyToPlay());
    EXPECT_EQ(unsigned(kFrames), clip.GetSampleCount());
    source.Play();
    m_Manager->ProcessScheduledSources();
    ASSERT_TRUE(source.IsPlaying());
    Mix(23);
    const std::vector<float> mix = FinishMix();
    EXPECT_NEAR(0.5, MeanLeft(mix, 0, kFirstFrames), 1e-3);
    EXPECT_NEAR(0.25, MeanLeft(mix, kFirstFrames, kFrames - kFirstFrames), 1e-3);
}

namespace
{
const size_t kToneFrames = 44100;
} // namespace

// A second of a 440 Hz tone as MP3, held back after its first third.
TEST_P(WebClipTest, AStreamedMP3PlaysWhileItArrivesAndEndsWithIt)
{
    StartManager();
    const std::vector<unsigned char> mp3 =
        EncodeTestFile(MakeSine(440.0, 44100, kToneFrames, 0.5), 44100, 1, kTestMp3);
    HeldBackServer server(GetParam(), mp3, "tone.mp3", mp3.size() / 3);
    Download download(server.URL());
    ASSERT_TRUE(download.RunUntil(server.FirstPartBytes()));
    AudioClip& clip = NewWebClip();
    ASSERT_TRUE(clip.InitWithWWW(download.www, true, 0));
    EXPECT_EQ(SoundKit::kSoundTypeMPEG, clip.GetType());
    EXPECT_TRUE(clip.ReadyToPlay());
    EXPECT_EQ(44100, clip.GetFrequency());
    AudioSource& source = NewSource("Radio", &clip);
    source.Play();
    m_Manager->ProcessScheduledSources();
    ASSERT_TRUE(source.IsPlaying());
    Mix(4);
    EXPECT_FALSE(download.www->IsDone());
    EXPECT_TRUE(source.IsPlaying());

    server.Release();
    ASSERT_TRUE(download.RunUntilDone());
    // With a length or without, the clip ends within a second of the
    // download's end, its time never past the second it holds.
    float lastTime = 0.0f;
    int blocks = 0;
    for (; blocks < 60 && source.IsPlaying(); ++blocks)
    {
        lastTime = source.GetSecPosition();
        Mix(1);
    }
    EXPECT_LE(blocks, 43);
    EXPECT_NEAR(1.0, lastTime, 0.06);
    Mix(60 - blocks);
    const std::vector<double> levels = BlockLevels(FinishMix(), 2, 0, 1024);
    ASSERT_GE(levels.size(), 64u);
    // The tone (RMS 0.35) from the first block on, before the download
    // completed too; a block the download had not reached yet is silent and
    // the clip goes on where it was once the bytes are in.
    for (size_t block = 1; block < 4; ++block)
        EXPECT_NEAR(0.354, levels[block], 0.03) << "block " << block;
    size_t toneBlocks = 0, lastTone = 0;
    for (size_t block = 0; block < levels.size(); ++block)
        if (levels[block] > 0.3)
        {
            ++toneBlocks;
            lastTone = block;
        }
    EXPECT_NEAR(43.0, double(toneBlocks), 2.0);
    for (size_t block = lastTone + 2; block < levels.size(); ++block)
        EXPECT_LT(levels[block], 1e-4) << "block " << block;
    EXPECT_FALSE(source.IsPlaying());
}

// A looping stream, with a length or without: once its download is
// complete its end leads back to its start, on and on, and its time with it.
// 150 blocks: three passes of the MP3's tone (1 s) and a half, seven of the
// WAV's two levels (0.5 s), which come back with each.
TEST_P(WebClipTest, AStreamedMP3ThatLoopsPlaysOnPastItsEnd)
{
    const std::vector<unsigned char> mp3 =
        EncodeTestFile(MakeSine(440.0, 44100, kToneFrames, 0.5), 44100, 1, kTestMp3);
    const std::vector<double> levels = BlockLevels(PlayLooping(mp3, "tone.mp3", mp3.size() / 3), 2, 0, 1024);
    ASSERT_GE(levels.size(), 154u);
    // No block is silent: each pass's start follows its end at once.
    for (size_t block = 4; block < 154; ++block)
        EXPECT_GT(levels[block], 0.1) << "block " << block;
}

TEST_P(WebClipTest, AStreamedWAVThatLoopsPlaysOnPastItsEnd)
{
    const std::vector<float> mix = PlayLooping(EncodeTestFile(TwoLevels(), 44100, 1, kTestWav16), "clip.wav", 0);
    ASSERT_GE(mix.size(), 154u * 1024 * 2);
    int loudRuns = 0;
    bool loud = false;
    for (size_t block = 4; block < 154; ++block)
    {
        const double level = MeanLeft(mix, block * 1024, 1024);
        EXPECT_GT(level, 0.2) << "block " << block;
        loudRuns += level > 0.45 && !loud;
        loud = level > 0.45;
    }
    EXPECT_GE(loudRuns, 6) << "the first level comes back with every pass";
}

// A MOD of 1.92 s (a 259 Hz square), held back after its first half: asked
// to stream, it is silent until the download is complete, then plays
// whole and ends.
TEST_P(WebClipTest, AStreamedTrackerModulePlaysOnceComplete)
{
    StartManager();
    const std::vector<unsigned char> mod = MakeTestModule(428, 32, 16);
    HeldBackServer server(GetParam(), mod, "song.mod", mod.size() / 2);
    Download download(server.URL());
    ASSERT_TRUE(download.RunUntil(server.FirstPartBytes()));
    AudioClip& clip = NewWebClip();
    ASSERT_TRUE(clip.InitWithWWW(download.www, true, 0));
    EXPECT_EQ(SoundKit::kSoundTypeMOD, clip.GetType());
    EXPECT_TRUE(clip.ReadyToPlay());
    AudioSource& source = NewSource("Radio", &clip);
    source.Play();
    m_Manager->ProcessScheduledSources();
    ASSERT_TRUE(source.IsPlaying());
    Mix(4);
    EXPECT_TRUE(source.IsPlaying()) << "waiting for the rest";

    server.Release();
    ASSERT_TRUE(download.RunUntilDone());
    int blocks = 0;
    for (; blocks < 120 && source.IsPlaying(); ++blocks)
        Mix(1);
    EXPECT_FALSE(source.IsPlaying());
    const std::vector<double> levels = BlockLevels(FinishMix(), 2, 0, 1024);
    for (size_t block = 0; block < 4; ++block)
        EXPECT_LT(levels[block], 1e-4) << "block " << block;
    size_t loud = 0;
    for (double level : levels)
        loud += level > 0.05;
    // 1.92 s is 82.7 blocks; a block the stream thread was late for is silent.
    EXPECT_NEAR(83.0, double(loud), 3.0);
}

// The MP3's first half, then zeros, more than the decoder skips looking
// for a frame: the clip plays up to there, logs and stops.
TEST_F(WebClipTest, ADamagedStreamedMP3StopsItsClipWithALogLine)
{
    StartManager();
    std::vector<unsigned char> mp3 = EncodeTestFile(MakeSine(440.0, 44100, kToneFrames, 0.5), 44100, 1, kTestMp3);
    mp3.resize(mp3.size() / 2);
    mp3.resize(mp3.size() + 65536, 0);
    HeldBackServer server(true, mp3, "tone.mp3", mp3.size());
    Download download(server.URL());
    ASSERT_TRUE(download.RunUntilDone());
    AudioClip& clip = NewWebClip();
    ASSERT_TRUE(clip.InitWithWWW(download.www, true, 0));
    AudioSource& source = NewSource("Radio", &clip);
    LogCapture log;
    source.Play();
    m_Manager->ProcessScheduledSources();
    ASSERT_TRUE(source.IsPlaying());
    Mix(50);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(1u, log.CountContaining("The streamed audio of " + server.URL() +
                                      " could not be decoded further; the clip stops there."));
    const std::vector<double> levels = BlockLevels(FinishMix(), 2, 0, 1024);
    ASSERT_GE(levels.size(), 40u);
    for (size_t block = 1; block < 18; ++block)
        EXPECT_NEAR(0.354, levels[block], 0.03) << "block " << block;
    for (size_t block = 24; block < levels.size(); ++block)
        EXPECT_LT(levels[block], 1e-4) << "block " << block;
}

INSTANTIATE_TEST_SUITE_P(ContentLength, WebClipTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithLength" : "WithoutLength";
                         });

TEST_F(AudioTest, AWebClipOfAnUnknownTypeIsRefusedAndANullDownloadAccepted)
{
    StartManager();
    HeldBackServer server(true);
    Download download(server.URL() + "?x=1");
    AudioClip* clip = static_cast<AudioClip*>(
        Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    m_Clips.push_back(clip);
    LogCapture log;
    EXPECT_FALSE(clip->InitWithWWW(download.www, true, 0));
    EXPECT_EQ(1u, log.CountContaining("Unable to determine the audio type from the URL"));
    EXPECT_FALSE(clip->IsWebClip());
    EXPECT_TRUE(clip->InitWithWWW(nullptr, true, 0));
    EXPECT_TRUE(clip->ReadyToPlay());
}
