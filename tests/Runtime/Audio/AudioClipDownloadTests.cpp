// A downloaded clip's type by its URL, and the file callbacks over a test
// download whose bytes arrive in steps.

#include "Support/LogCapture.h"

#include "Runtime/Audio/AudioClipDownload.h"
#include "Runtime/Audio/Support/TestDownload.h"

#include <gtest/gtest.h>

#include <vector>

// Checks which audio type a URL's extension selects, and how the open, read, seek and close
// callbacks answer while a download is incomplete. Opening yields the handle and the cursor that
// the later calls need, and the cursor's read position carries over from one read to the next. The
// test moves the download forward by changing its received count and progress by hand. The lock
// count is compared with 0 after groups of calls, so a callback that returns early must release
// its lock too.
TEST(AudioClipDownload, TypesComeFromTheURLsExtension)
{
    EXPECT_EQ(13, GetAudioTypeFromExtension("MP3"));
    EXPECT_EQ(13, GetAudioTypeFromExtension("mp2"));
    EXPECT_EQ(20, GetAudioTypeFromExtension("wav"));
    EXPECT_EQ(10, GetAudioTypeFromExtension("it"));
    EXPECT_EQ(21, GetAudioTypeFromExtension("xm"));
    EXPECT_EQ(17, GetAudioTypeFromExtension("S3M"));
    EXPECT_EQ(12, GetAudioTypeFromExtension("mod"));
    EXPECT_EQ(0, GetAudioTypeFromExtension(""));
    EXPECT_EQ(13, GetAudioTypeFromURL("http://127.0.0.1/music/Song.MP3"));
    // Three ways to find no type: an extension without a mapping, a query string behind the
    // extension, and "wav" as a folder name instead of an extension. Each must warn once and
    // return 0.
    for (const char* url : {"http://127.0.0.1/a.ogg", "http://127.0.0.1/clip.wav?x=1", "http://127.0.0.1/wav/none"})
    {
        LogCapture log;
        EXPECT_EQ(0, GetAudioTypeFromURL(url));
        EXPECT_EQ(1u, log.CountContaining(std::string("Unable to determine the audio type from the URL (") + url +
                                          ") . Please specify the type."));
    }
}

TEST(AudioClipDownload, FileCallbacksReadWhatHasArrived)
{
    std::vector<uint8_t> bytes(200000);
    // The pattern repeats only after 256 bytes, so data copied from a slightly wrong position
    // would differ.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    TestDownload download(bytes.data(), bytes.size());
    AudioDownloadFile file{&download, true};
    uint32_t size = 0;
    void* handle = nullptr;
    AudioDownloadCursor* cursor = nullptr;
    EXPECT_EQ(kAudioFileInvalidParam, AudioDownloadOpen(nullptr, &size, &handle, &cursor));
    // The arguments are valid but the download cannot be opened yet, which is reported as not
    // ready rather than as a bad parameter.
    EXPECT_EQ(kAudioFileNotReady, AudioDownloadOpen(&file, &size, &handle, &cursor));
    EXPECT_EQ(0, download.locks);

    download.received = 100000;
    // The total is estimated from these two values: 100000 / 0.5 = 200000, the size the open call
    // reports.
    download.progress = 0.5f;
    ASSERT_EQ(kAudioFileOK, AudioDownloadOpen(&file, &size, &handle, &cursor));
    EXPECT_EQ(200000u, size);
    EXPECT_EQ(0, download.locks);

    std::vector<uint8_t> buffer(4096, 0xEE);
    uint32_t got = 0;
    // A streamed clip cannot seek there; the kit's reads move it instead.
    EXPECT_EQ(kAudioFileCannotSeek, AudioDownloadSeek(handle, 98000, cursor));
    cursor->readPosition = 98000;
    // From 98000 just 2000 of the 4096 bytes asked for have arrived. The read delivers those,
    // reports end of file and leaves the rest of the buffer at 0xEE.
    EXPECT_EQ(kAudioFileEndOfFile, AudioDownloadRead(handle, buffer.data(), 4096, &got, cursor));
    EXPECT_EQ(2000u, got);
    EXPECT_EQ(bytes[98000], buffer[0]);
    EXPECT_EQ(bytes[99999], buffer[1999]);
    EXPECT_EQ(0xEE, buffer[2000]);
    // The cursor now stands at 100000, exactly the received count: still end of file, with 0
    // bytes, and not "not ready".
    EXPECT_EQ(kAudioFileEndOfFile, AudioDownloadRead(handle, buffer.data(), 4096, &got, cursor));
    EXPECT_EQ(0u, got);
    // Adds exactly 2048 bytes, so the next read is filled completely and succeeds from where the
    // cursor stopped.
    download.received = 102048;
    EXPECT_EQ(kAudioFileOK, AudioDownloadRead(handle, buffer.data(), 2048, &got, cursor));
    EXPECT_EQ(2048u, got);
    EXPECT_EQ(0, download.locks);
    EXPECT_EQ(kAudioFileInvalidParam, AudioDownloadRead(nullptr, buffer.data(), 16, &got, cursor));

    // A streamed clip never seeks; a complete one seeks up to the estimate.
    EXPECT_EQ(kAudioFileCannotSeek, AudioDownloadSeek(handle, 20, cursor));
    file.streamed = false;
    EXPECT_EQ(kAudioFileOK, AudioDownloadSeek(handle, 0, cursor));
    // The bound is the estimated size, inclusive, and not the 102048 bytes received so far.
    EXPECT_EQ(kAudioFileOK, AudioDownloadSeek(handle, 200000, cursor));
    EXPECT_EQ(kAudioFileCannotSeek, AudioDownloadSeek(handle, 200001, cursor));
    EXPECT_EQ(kAudioFileOK, AudioDownloadSeek(handle, 20, cursor));
    EXPECT_EQ(kAudioFileInvalidParam, AudioDownloadSeek(nullptr, 20, cursor));
    // Read at a position the download has not reached.
    cursor->readPosition = 150000;
    // 150000 lies beyond the received 102048, unlike the earlier read that began right at the
    // edge, so the answer is not ready.
    EXPECT_EQ(kAudioFileNotReady, AudioDownloadRead(handle, buffer.data(), 16, &got, cursor));
    EXPECT_EQ(0, download.locks);
    EXPECT_EQ(kAudioFileInvalidParam, AudioDownloadClose(nullptr, cursor));
    EXPECT_EQ(kAudioFileOK, AudioDownloadClose(handle, cursor));
}

TEST(AudioClipDownload, AnUnknownProgressEstimatesTheLargestSize)
{
    EXPECT_EQ(200000u, EstimateDownloadSize(100000, 0.5f));
    EXPECT_EQ(0xFFFFFFFFu, EstimateDownloadSize(100000, 0.0f));
    EXPECT_EQ(0xFFFFFFFFu, EstimateDownloadSize(100000, -1.0f));
    // 3000000000 / 0.5 is 6000000000, more than 32 bits hold, so the estimate stops at the largest
    // value instead of wrapping.
    EXPECT_EQ(0xFFFFFFFFu, EstimateDownloadSize(3000000000u, 0.5f));
    EXPECT_EQ(100u, EstimateDownloadSize(100, 1.0f));
}
