/*
 * Picks a sound type from a URL's extension and lets the kit read a download as if it were a file
 * while its bytes are still arriving. An open creates a cursor with a read position and a size
 * estimate; reads advance it, seeks move it within the estimate, and the close deletes it. Several
 * opens can share one AudioDownloadFile, since each has its own cursor. The received bytes and
 * their count are looked at only while the download is locked, so a return path inside such a
 * stretch has to unlock first.
 */
#include "Runtime/Audio/AudioClipDownload.h"

#include "Runtime/Player/WWW.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int GetAudioTypeFromExtension(const std::string& extension)
{
    const std::string lower = ToLower(extension);
    if (lower == "mp2" || lower == "mp3")
        return 13;
    if (lower == "wav")
        return 20;
    if (lower == "it")
        return 10;
    if (lower == "xm")
        return 21;
    if (lower == "s3m")
        return 17;
    if (lower == "mod")
        return 12;
    // Zero means unknown: GetAudioTypeFromURL logs it, and AudioClip::InitWithWWW then refuses the
    // download.
    return 0;
}

int GetAudioTypeFromURL(const std::string& url)
{
    const int type = GetAudioTypeFromExtension(GetPathNameExtension(GetLastPathComponent(url)));
    if (type == 0)
        // The origin is the log line's own name, not this source file.
        LogMessageString(FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.",
                                      url.c_str()),
                         0, "Runtime/Audio/AudioClip", 0, kErrorMode);
    return type;
}

uint32_t EstimateDownloadSize(size_t received, float progress)
{
    // 1 / 0 turned into an integer is undefined: an unknown size is the largest.
    if (!(progress > 0.0f))
        return 0xFFFFFFFFu;
    // With 65536 bytes at progress 0.25 this gives 262144. The work is done in double because a
    // float has only 24 significant bits and would round large sizes.
    const double estimate = double(received) * (1.0 / double(progress));
    if (!(estimate < 4294967296.0))
        return 0xFFFFFFFFu;
    return uint32_t(estimate);
}

void LogStreamDecodeError(const AudioDownloadFile* file)
{
    const char* url = file != nullptr && file->download != nullptr ? file->download->GetUrl() : nullptr;
    // The origin is the log line's own name, not this source file.
    LogMessageString(FormatString("The streamed audio of %s could not be decoded further; the clip stops there.",
                                  url != nullptr ? url : "a download"),
                     0, "Runtime/Audio/AudioClip", 0, kErrorMode);
}

int AudioDownloadOpen(AudioDownloadFile* file, uint32_t* fileSize, void** handle, AudioDownloadCursor** cursor)
{
    if (file == nullptr || file->download == nullptr)
        return kAudioFileInvalidParam;
    WWW& download = *file->download;
    download.LockReceivedData();
    const size_t received = download.GetReceivedSize();
    // With nothing received there is no size to estimate, so no cursor is created and the outputs
    // are left untouched.
    if (received == 0)
    {
        download.UnlockReceivedData();
        return kAudioFileNotReady;
    }
    const uint32_t estimate = EstimateDownloadSize(received, download.GetProgress());
    *fileSize = estimate;
    *cursor = new AudioDownloadCursor{file, 0, estimate};
    *handle = file;
    download.UnlockReceivedData();
    return kAudioFileOK;
}

int AudioDownloadClose(void* handle, AudioDownloadCursor* cursor)
{
    if (handle == nullptr)
        return kAudioFileInvalidParam;
    // The cursor belongs to this one open; the AudioDownloadFile behind the handle stays, as the
    // clip owns it.
    delete cursor;
    return kAudioFileOK;
}

int AudioDownloadRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, AudioDownloadCursor* cursor)
{
    if (handle == nullptr || cursor == nullptr)
        return kAudioFileInvalidParam;
    WWW& download = *cursor->file->download;
    download.LockReceivedData();
    const uint8_t* data = download.GetReceivedData();
    const size_t received = download.GetReceivedSize();
    // A seek may have put the cursor past what has arrived: with 1000 bytes at progress 0.5 the
    // estimate is 2000, so a seek to 1500 succeeds and reads answer not ready while fewer than
    // 1500 bytes are there. The test also keeps the unsigned subtraction below from wrapping.
    if (received < cursor->readPosition)
    {
        download.UnlockReceivedData();
        return kAudioFileNotReady;
    }
    // With 1000 bytes received, the cursor at 900 and 256 wanted, this yields 100, and the short
    // count makes the result end of file.
    const uint32_t count = uint32_t(std::min<size_t>(received - cursor->readPosition, size));
    *bytesRead = count;
    if (count != 0)
        std::memcpy(buffer, data + cursor->readPosition, count);
    cursor->readPosition += count;
    download.UnlockReceivedData();
    return count < size ? kAudioFileEndOfFile : kAudioFileOK;
}

int AudioDownloadSeek(void* handle, uint32_t position, AudioDownloadCursor* cursor)
{
    if (handle == nullptr || cursor == nullptr)
        return kAudioFileInvalidParam;
    if (cursor->file->streamed || position > cursor->estimatedSize)
        return kAudioFileCannotSeek;
    cursor->readPosition = position;
    return kAudioFileOK;
}

int AudioDownloadSize(void* handle, uint32_t* fileSize, AudioDownloadCursor* cursor)
{
    if (handle == nullptr || cursor == nullptr)
        return kAudioFileInvalidParam;
    WWW& download = *cursor->file->download;
    // Asked first: once complete, what has arrived is all there is.
    const bool complete = IsDownloadComplete(download);
    download.LockReceivedData();
    const size_t received = download.GetReceivedSize();
    download.UnlockReceivedData();
    *fileSize = complete && received < 0xFFFFFFFFu ? uint32_t(received) : 0xFFFFFFFFu;
    return kAudioFileOK;
}

bool IsDownloadComplete(WWW& download)
{
    return download.GetProgress() == 1.0f || (download.IsDone() && download.GetError() == nullptr);
}
