#pragma once
// OrrexWebStream: turns the bytes of a web data file, as they arrive from a
// download or all at once from memory, into decoded files. The producer hands
// it bytes (FeedDownloadedData); the stream queues them in 128 KB buffers,
// and its own processing thread parses the header, creates the file stream
// that matches the signature and feeds it. Once a frame the main thread
// (Update, through UpdateAllWebStreams) counts the levels that are complete
// and marks the stream ready when the levels the header asks for are there.
//
// Threads and locks: every stream has a processing thread and a queue mutex
// for its buffers; one process-wide web-stream mutex guards the list of live
// streams, every stream's reference count, file-stream creation and Update.
// At most 9 buffers are held per stream; a producer that outruns decoding
// sleeps 0.05 s at a time.

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebFileHeader.h"
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class WebStreamBufferQueue;

const int kMaxWebStreamBuffersHeld = 9;

class OrrexWebStream
{
public:
    // Starts the processing thread at normal priority and adds the stream to
    // the live list. cacheKey (the download's address) non-empty: the decoded
    // files go into the download cache under cacheVersion. The creator takes
    // the first reference with Retain.
    static OrrexWebStream* Create(const char* cacheKey, int cacheVersion);

    // Under the web-stream mutex. The last Release destroys the stream: the
    // processing thread is stopped and waited for, the file stream deleted
    // and the queued buffers returned.
    void Retain();
    void Release();

    // The producer's thread. Bytes of the file in order; last marks the end
    // of the download. Bytes that find no buffer (after an error, once 9 are
    // held) are dropped.
    void FeedDownloadedData(const uint8_t* bytes, size_t length, bool last);

    // Main thread, once a frame: the levels complete and the ready flag; the
    // memory kinds read their directory again as it grows.
    void Update();
    // Waits until the processing thread has ended (call it only after the
    // last bytes were fed), then runs Update once.
    void WaitAndUpdate();

    // 0 (with the error "GetProgressForLevel level index is out of range"
    // logged) outside the level table, which is empty until the header is
    // parsed; 1 below the levels complete; else the
    // data-block bytes processed over the level's, in [0, 1].
    float GetProgressForLevel(int level);
    // The progress of the last level needed; 0 before the header is parsed.
    float GetProgress();

    // What the loaders and downloads read. The header and the file stream
    // only once the header is parsed.
    bool IsReady() const;
    bool HasError() const;
    std::string GetErrorText() const;
    bool IsHeaderParsed() const;
    bool IsDownloadComplete() const;
    bool IsProcessingFinished() const;
    const WebFileHeader& GetHeader() const { return m_Header; }
    // The complete file size the header announces; 0 before it is parsed.
    uint32_t GetAnnouncedSize() const;
    // Null until the header is parsed. Hold the web-stream mutex (or wait for
    // the processing thread) while reading its directory.
    FileStream* GetFileStream() const;
    int GetLevelsComplete() const;
    int GetBuffersHeld() const;
    // Data-block bytes handed to the file stream so far.
    int GetProcessed() const;

    // The asset bundle made from this stream; 0 until one is.
    int GetAssetBundleID() const { return m_AssetBundle; }
    void SetAssetBundleID(int instanceID) { m_AssetBundle = instanceID; }

    // Priority of the processing thread.
    void SetThreadPriority(ThreadPriority priority) { m_Thread.SetPriority(priority); }
    ThreadPriority GetThreadPriority() const { return m_Thread.GetPriority(); }

    // For tests: the byte counts of the queued buffers.
    vector_labeled<int> GetQueuedBufferLengths() const;

private:
    OrrexWebStream(const char* cacheKey, int cacheVersion);
    ~OrrexWebStream();
    OrrexWebStream(const OrrexWebStream&) = delete;
    OrrexWebStream& operator=(const OrrexWebStream&) = delete;

    static void* ProcessingThreadEntry(void* stream);
    void RunProcessingThread();
    // False when processing failed.
    bool ProcessBuffer(const uint8_t* bytes, size_t length);
    bool CreateFileStream();
    void HandleEndOfInput();
    void Fail(const std::string& error);
    // Null when none is given: the error flag is set and 9 are held.
    uint8_t* ObtainBuffer();
    void ReturnBuffer(uint8_t* buffer);

    int m_BuffersHeld;
    std::string m_CacheKey;
    int m_CacheVersion;
    int m_LevelsComplete;
    int m_ReferenceCount;
    int m_Processed;
    int m_AssetBundle;
    bool m_Ready;
    bool m_HeaderParsed;
    bool m_StopRequested;
    bool m_DownloadComplete;
    bool m_ProcessingFinished;
    bool m_Error;
    std::string m_ErrorText;
    mutable Mutex m_ErrorMutex;
    WebFileHeader m_Header;
    Thread m_Thread;
    FileStream* m_FileStream;
    std::unique_ptr<WebStreamBufferQueue> m_Queue;
};

// Main thread, once a frame: Update of every live stream, under the
// web-stream mutex.
void UpdateAllWebStreams();
// The live streams (created and not yet complete or destroyed).
int GetLiveWebStreamCount();
// The web-stream mutex, for callers that read a stream's directory while
// another thread may update it.
Mutex& GetWebStreamMutex();

// The file streams that write into the download cache come from the cache:
// it installs this factory. Without one, a stream with a cache key fails with
// an error. Null removes it.
typedef FileStream* (*CacheFileStreamFactory)(bool compressed, const std::string& cacheKey, int cacheVersion);
void SetCacheFileStreamFactory(CacheFileStreamFactory factory);
