#pragma once
// A downloaded clip's sound type and the four file callbacks through which
// the kit reads a download (WWW) while its bytes arrive. The callbacks run on
// kit threads and bracket each access to the bytes with the download's lock.

#include <cstdint>
#include <string>

class WWW;

// Kit file-callback results.
enum AudioFileResult
{
    kAudioFileOK = 0,
    kAudioFileCannotSeek = 20,
    kAudioFileEndOfFile = 22,
    kAudioFileInvalidParam = 37,
    kAudioFileNotReady = 54,
};

// By extension, whole and case-blind: "mp2"/"mp3" 13, "wav" 20, "it" 10,
// "xm" 21, "s3m" 17, "mod" 12; anything else (also "ogg") 0.
int GetAudioTypeFromExtension(const std::string& extension);
// The type of a download by its URL's extension; 0 logs "Unable to
// determine the audio type from the URL (%s) . Please specify the type.".
int GetAudioTypeFromURL(const std::string& url);

// What the kit opens: the download and whether its clip streams (a
// streaming clip never seeks).
struct AudioDownloadFile
{
    WWW* download;
    bool streamed;
};

// The read cursor of one open.
struct AudioDownloadCursor
{
    AudioDownloadFile* file;
    uint32_t readPosition;
    uint32_t estimatedSize;
};

// Complete: progress exactly 1, or done without an error (a download
// without a Content-Length reports progress 0 to its end).
bool IsDownloadComplete(WWW& download);

// The full size estimated from what arrived and the progress: 0xFFFFFFFF
// when the progress is 0 or less or the estimate exceeds 32 bits.
uint32_t EstimateDownloadSize(size_t received, float progress);

// Logs that the download's streamed sound held bytes that could not be
// decoded, so its clip stopped there. Any thread.
void LogStreamDecodeError(const AudioDownloadFile* file);

int AudioDownloadOpen(AudioDownloadFile* file, uint32_t* fileSize, void** handle, AudioDownloadCursor** cursor);
int AudioDownloadClose(void* handle, AudioDownloadCursor* cursor);
int AudioDownloadRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, AudioDownloadCursor* cursor);
int AudioDownloadSeek(void* handle, uint32_t position, AudioDownloadCursor* cursor);
// The download's size once it is complete; 0xFFFFFFFF before (a download
// without a Content-Length tells its size no other way).
int AudioDownloadSize(void* handle, uint32_t* fileSize, AudioDownloadCursor* cursor);
