// `m_Stream` 2 clips end to end: `orrex-data` builds them with their bytes
// in the "resS" companion, the dump shows the range each stores, and the
// engine reads the file back and plays each clip's own range.

#include "AudioTestContext.h"

#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/SerializedFileDump.h"

#include "Runtime/Serialize/ResourceImageLoading.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
namespace fs = std::filesystem;

// Gives each test a directory of its own and opens the built file only when ReadClip first needs
// it. The file and its companion images stay open from then until TearDown, because the clips read
// from them refer to ranges in the companion.
class StreamedClipDataTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // The process id keeps test processes that run side by side apart. Removing the directory
        // first clears what an earlier process with the same id may have left.
        m_Dir = fs::absolute("streamed-clip-" + std::to_string(getpid()));
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
    }
    void TearDown() override
    {
        AudioTest::TearDown();
        // The file was handed m_Images when it was opened, so it goes before the images do. The
        // entries are still null if the test never called ReadClip.
        m_File.reset();
        for (ResourceImage* image : m_Images)
            DestroyResourceImage(image);
        fs::remove_all(m_Dir);
    }

    // Returns the very bytes it wrote, so the test can compare them with the companion. The
    // temporary stream closes at the end of its statement, which leaves the file complete before
    // the builder reads it.
    std::vector<unsigned char> WriteWav(const char* name, double frequency, size_t frames)
    {
        const std::vector<unsigned char> wav = EncodeTestFile(MakeSine(frequency, 44100, frames, 0.5), 44100, 1,
                                                              kTestWav16);
        std::ofstream(m_Dir / name, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
        return wav;
    }

    // The clips of the built "clips" file, read as the player reads a file
    // with its companions.
    AudioClip* ReadClip(int localID)
    {
        // Only the first call loads the images and opens the file; later calls read further
        // objects from the same one. The result is null when the file can't be opened, the object
        // isn't read or it is no AudioClip.
        if (m_File == nullptr)
        {
            const std::string path = (m_Dir / "out" / "clips").string();
            for (int group = 0; group < kResourceImageGroupCount; ++group)
                m_Images[group] = LoadResourceImage(path, ResourceImageGroup(group));
            m_File.reset(new SerializedFile());
            if (!m_File->InitializeReadFromFile(path, m_Images, kPersistentFileBlockSize, 2, 0))
                return nullptr;
        }
        Object* object = nullptr;
        m_File->ReadObject(localID, 0, kCreateObjectDefault, false, nullptr, &object);
        // Listed before the cast, so an object of another class is recorded too.
        if (object != nullptr)
            m_Clips.push_back(object);
        return dynamic_cast<AudioClip*>(object);
    }

    fs::path m_Dir;
    ResourceImage* m_Images[kResourceImageGroupCount] = {nullptr, nullptr, nullptr};
    std::unique_ptr<SerializedFile> m_File;
};

std::vector<unsigned char> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST_F(StreamedClipDataTest, BuiltStreamedClipsDumpTheirRangeAndPlayItFromTheCompanion)
{
    const std::vector<unsigned char> low = WriteWav("low.wav", 440, 22050);
    const std::vector<unsigned char> high = WriteWav("high.wav", 880, 22050);
    // Clips 1 and 2 differ only in name and tone. Clip 3 is the contrast: its three bytes stay
    // inline and are never played.
    std::ofstream(m_Dir / "clips.json") << R"({ "files": [ { "name": "clips", "objects": [
        { "class": "AudioClip", "localID": 1,
          "fields": { "m_Name": "Low", "m_Type": 20, "m_Stream": 2, "m_AudioData": { "file": "low.wav" } } },
        { "class": "AudioClip", "localID": 2,
          "fields": { "m_Name": "High", "m_Type": 20, "m_Stream": 2, "m_AudioData": { "file": "high.wav" } } },
        { "class": "AudioClip", "localID": 3,
          "fields": { "m_Name": "Inline", "m_Type": 20, "m_Stream": 1, "m_AudioData": [1, 2, 3] } } ] } ] })";
    std::string error;
    ASSERT_TRUE(BuildDataFiles((m_Dir / "clips.json").string(), (m_Dir / "out").string(), &error)) << error;

    // Each streamed clip's bytes in the companion, on 16-byte boundaries.
    const std::vector<unsigned char> companion = ReadBytes(m_Dir / "out" / "clips.resS");
    // Rounds up to the next multiple of 16: a size of 100 gives 115 / 16 = 7, so 112, while 112
    // stays 112.
    const size_t highOffset = (low.size() + 15) / 16 * 16;
    // The exact sum shows that no padding follows the last clip and that the inline clip adds
    // nothing. It has to hold before the second comparison below may index from highOffset.
    ASSERT_EQ(highOffset + high.size(), companion.size());
    EXPECT_TRUE(std::equal(low.begin(), low.end(), companion.begin()));
    EXPECT_TRUE(std::equal(high.begin(), high.end(), companion.begin() + highOffset));

    DataJSON dump;
    ASSERT_TRUE(DumpSerializedFile((m_Dir / "out" / "clips").string(), true, &dump, &error)) << error;
    const DataJSON& objects = dump["objects"];
    ASSERT_EQ(3u, objects.size());
    const DataJSON& lowFields = objects[0]["fields"];
    EXPECT_EQ(2, lowFields["m_Stream"]);
    EXPECT_EQ(low.size(), lowFields["ri_size"].get<size_t>());
    EXPECT_EQ(0u, lowFields["ri_offset"].get<size_t>());
    // A streamed clip dumps a range in place of its bytes, an inline clip the reverse.
    EXPECT_FALSE(lowFields.contains("m_AudioData"));
    EXPECT_EQ(highOffset, objects[1]["fields"]["ri_offset"].get<size_t>());
    EXPECT_EQ(high.size(), objects[1]["fields"]["ri_size"].get<size_t>());
    EXPECT_EQ(3u, objects[2]["fields"]["m_AudioData"].size());
    EXPECT_FALSE(objects[2]["fields"].contains("ri_size"));

    StartManager();
    NewListener();
    // The second clip is the telling one: its offset isn't zero, so a reader that ignored the
    // offset would play the 440 Hz tone.
    AudioClip* clip = ReadClip(2);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ((m_Dir / "out" / "clips.resS").string(), clip->GetStreamResourcePath());
    EXPECT_TRUE(clip->GetAudioData().empty());
    // Written again, the clip takes its range along into the new companion.
    SerializedFileWriter writer;
    writer.AddObject(1, *clip);
    ASSERT_EQ(high.size(), writer.GetStreamedResource().size());
    EXPECT_TRUE(std::equal(high.begin(), high.end(), writer.GetStreamedResource().begin()));

    // The writer above got the clip's bytes before this call, so writing doesn't depend on the
    // sound checked next.
    clip->PostLoad(1);
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_TRUE(clip->IsStream());
    EXPECT_EQ(22050u, clip->GetSampleCount());

    AudioSource& source = NewSource("S", clip);
    source.Play();
    Frame(40);
    const std::vector<float> mix = FinishMix();
    // Two samples make a frame, so this guarantees 30000 frames; the windows below reach frame
    // 29000 at most.
    ASSERT_GT(mix.size(), size_t(2 * 30000));
    // The high clip's range alone: the low clip before it is never heard.
    EXPECT_NEAR(880.0, MeasureFrequency(mix, 2, 0, 44100, 2000, 18000), 8.8);
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2) = 0.354. The window ends at frame 20000,
    // before the clip does at 22050; the silent window below starts after that, at 24000.
    EXPECT_NEAR(0.354, ChannelRMS(mix, 2, 0, 2000, 18000), 0.02);
    EXPECT_LT(ChannelRMS(mix, 2, 0, 24000, 5000), 0.001);
}
