/*
 * Moves web file bytes from a producer, through a bounded queue, to a processing thread that
 * parses the header and feeds a file stream, while Update publishes finished levels. The threads
 * meet in atomic flags and counters, each raised after the data it announces. Only the processing
 * thread sets the file stream pointer, under the web-stream mutex that Update also takes. A
 * failure ends processing and stops Update from counting further levels.
 */
#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"

#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamBuffers.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
const double kProcessingPollSeconds = 0.05;
const double kBufferWaitSeconds = 0.05;
const char* const kHeaderError = "Invalid Orrex Web File (Can't parse header).";
const char* const kLengthError = "Bad file length.";
const char* const kNoCacheError = "Invalid Orrex Web File (No download cache to write into).";

typedef vector_labeled<OrrexWebStream*, kMemFile> StreamList;

StreamList& LiveStreams()
{
    static StreamList streams;
    return streams;
}

CacheFileStreamFactory g_CacheFileStreamFactory = nullptr;

void RemoveFromLiveStreams(OrrexWebStream* stream)
{
    MutexAutoLock lock(GetWebStreamMutex());
    StreamList& streams = LiveStreams();
    // Finds nothing when Update has already taken a completed stream off, so the destructor can
    // call this in either case.
    streams.erase(std::remove(streams.begin(), streams.end(), stream), streams.end());
}
} // namespace

Mutex& GetWebStreamMutex()
{
    static Mutex mutex;
    return mutex;
}

int GetLiveWebStreamCount()
{
    MutexAutoLock lock(GetWebStreamMutex());
    return int(LiveStreams().size());
}

void SetCacheFileStreamFactory(CacheFileStreamFactory factory)
{
    MutexAutoLock lock(GetWebStreamMutex());
    g_CacheFileStreamFactory = factory;
}

void UpdateAllWebStreams()
{
    MutexAutoLock lock(GetWebStreamMutex());
    // An update that completes a stream takes it off the list.
    const StreamList streams = LiveStreams();
    // Update locks the same mutex again, as does the removal inside it, so this relies on the
    // mutex letting its owner re-enter.
    for (OrrexWebStream* stream : streams)
        stream->Update();
}

OrrexWebStream* OrrexWebStream::Create(const char* cacheKey, int cacheVersion)
{
    return ORREX_NEW(OrrexWebStream, kMemFile)(cacheKey, cacheVersion);
}

OrrexWebStream::OrrexWebStream(const char* cacheKey, int cacheVersion)
    : m_BuffersHeld(0)
    , m_CacheKey(cacheKey != nullptr ? cacheKey : "")
    , m_CacheVersion(cacheVersion)
    , m_LevelsComplete(0)
    , m_ReferenceCount(0)
    , m_Processed(0)
    , m_AssetBundle(0)
    , m_Ready(false)
    , m_HeaderParsed(false)
    , m_StopRequested(false)
    , m_DownloadComplete(false)
    , m_ProcessingFinished(false)
    , m_Error(false)
    , m_FileStream(nullptr)
    , m_Queue(new WebStreamBufferQueue())
{
    m_Thread.SetName("OrrexWebStream");
    // Started from the body, not the initialisers: by now m_FileStream and m_Queue, which are
    // declared after m_Thread and used by the thread, are set up.
    m_Thread.Run(&OrrexWebStream::ProcessingThreadEntry, this, 0, -1);
    MutexAutoLock lock(GetWebStreamMutex());
    LiveStreams().push_back(this);
}

OrrexWebStream::~OrrexWebStream()
{
    AtomicStore(&m_StopRequested, true);
    // The thread uses the file stream and the queue, so it has to end before either is torn down.
    // The caller must not hold the web-stream mutex, which CreateFileStream may be waiting for.
    m_Thread.WaitForExit();
    ORREX_DELETE(m_FileStream, kMemFile);
    m_Queue->Clear([this](uint8_t* buffer) { ReturnBuffer(buffer); });
    RemoveFromLiveStreams(this);
}

vector_labeled<int> OrrexWebStream::GetQueuedBufferLengths() const
{
    return m_Queue->GetLengths();
}

void OrrexWebStream::Retain()
{
    MutexAutoLock lock(GetWebStreamMutex());
    ++m_ReferenceCount;
}

void OrrexWebStream::Release()
{
    bool last;
    {
        MutexAutoLock lock(GetWebStreamMutex());
        last = --m_ReferenceCount <= 0;
    }
    // Outside the lock: the processing thread may need it to finish.
    if (last)
    {
        this->~OrrexWebStream();
        FreeLabeled(this, kMemFile);
    }
}

bool OrrexWebStream::IsReady() const
{
    return AtomicLoad(&m_Ready);
}

int OrrexWebStream::GetLevelsComplete() const
{
    return AtomicLoad(&m_LevelsComplete);
}

bool OrrexWebStream::HasError() const
{
    return AtomicLoad(&m_Error);
}

std::string OrrexWebStream::GetErrorText() const
{
    MutexAutoLock lock(m_ErrorMutex);
    return m_ErrorText;
}

bool OrrexWebStream::IsHeaderParsed() const
{
    return AtomicLoad(&m_HeaderParsed);
}

bool OrrexWebStream::IsDownloadComplete() const
{
    return AtomicLoad(&m_DownloadComplete);
}

bool OrrexWebStream::IsProcessingFinished() const
{
    return AtomicLoad(&m_ProcessingFinished);
}

uint32_t OrrexWebStream::GetAnnouncedSize() const
{
    return IsHeaderParsed() ? m_Header.completeFileSize : 0;
}

FileStream* OrrexWebStream::GetFileStream() const
{
    MutexAutoLock lock(GetWebStreamMutex());
    return m_FileStream;
}

int OrrexWebStream::GetBuffersHeld() const
{
    return AtomicLoad(&m_BuffersHeld);
}

int OrrexWebStream::GetProcessed() const
{
    return AtomicLoad(&m_Processed);
}

void OrrexWebStream::Fail(const std::string& error)
{
    {
        // The text is stored before the flag is raised, so a thread that sees HasError finds it in
        // place. A later call replaces it.
        MutexAutoLock lock(m_ErrorMutex);
        m_ErrorText = error;
    }
    AtomicStore(&m_Error, true);
}

// --- Producer ---

uint8_t* OrrexWebStream::ObtainBuffer()
{
    // Counts first and takes it back when over the limit: with 9 held the increment gives 10, is
    // undone, and the producer sleeps. The error test sits inside the loop, so after an error
    // buffers are still given while fewer than 9 are held.
    while (AtomicIncrement(&m_BuffersHeld) > kMaxWebStreamBuffersHeld)
    {
        AtomicDecrement(&m_BuffersHeld);
        if (HasError())
            return nullptr;
        Thread::Sleep(kBufferWaitSeconds);
    }
    uint8_t* buffer = TakeWebStreamBuffer();
    if (buffer == nullptr)
        AtomicDecrement(&m_BuffersHeld);
    return buffer;
}

void OrrexWebStream::ReturnBuffer(uint8_t* buffer)
{
    AtomicDecrement(&m_BuffersHeld);
    ReturnWebStreamBuffer(buffer);
}

void OrrexWebStream::FeedDownloadedData(const uint8_t* bytes, size_t length, bool last)
{
    m_Queue->Append(bytes, length, [this] { return ObtainBuffer(); });
    // Set after the append, so once the processing thread sees the flag the last bytes have
    // already been offered to the queue.
    if (last)
        AtomicStore(&m_DownloadComplete, true);
}

// --- Processing thread ---

void* OrrexWebStream::ProcessingThreadEntry(void* stream)
{
    static_cast<OrrexWebStream*>(stream)->RunProcessingThread();
    return nullptr;
}

void OrrexWebStream::RunProcessingThread()
{
    // Looked at only between drains: a stop request does not interrupt the inner loop, which first
    // takes every buffer it can get.
    while (!AtomicLoad(&m_StopRequested))
    {
        // Read before the queue is drained, because an empty queue proves the end only if the flag
        // was set by then. Read afterwards, it could belong to bytes appended since the queue was
        // found empty, and those would be lost.
        const bool downloadComplete = IsDownloadComplete();
        for (;;)
        {
            WebStreamBuffer buffer;
            const WebStreamBufferQueue::TakeResult taken = m_Queue->TakeFirst(downloadComplete, &buffer);
            if (taken == WebStreamBufferQueue::kQueueEmpty && downloadComplete)
            {
                HandleEndOfInput();
                return;
            }
            if (taken != WebStreamBufferQueue::kBufferTaken)
                break;
            const bool processed = ProcessBuffer(buffer.bytes, size_t(buffer.length));
            ReturnBuffer(buffer.bytes);
            if (!processed)
                return;
        }
        Thread::Sleep(kProcessingPollSeconds);
    }
    // Reached only when the destructor asks for a stop before the end of input was handled; the
    // other ways out return above.
    if (m_FileStream != nullptr)
        m_FileStream->Finish();
}

bool OrrexWebStream::ProcessBuffer(const uint8_t* bytes, size_t length)
{
    if (!IsHeaderParsed())
    {
        // Processing ends here: a later buffer must never be taken for the
        // header.
        if (ParseWebFileHeader(m_Header, bytes, bytes + length) != kWebFileHeaderParsed)
        {
            Fail(kHeaderError);
            AtomicStore(&m_StopRequested, true);
            return false;
        }
        AtomicStore(&m_HeaderParsed, true);
        // The data block begins right after the header, in the same buffer: of 131072 bytes with a
        // 200-byte header, 130872 go on to the file stream.
        bytes += m_Header.headerSize;
        length -= m_Header.headerSize;
    }
    if (m_FileStream == nullptr && IsHeaderParsed() && !CreateFileStream())
        return false;
    if (length != 0)
    {
        m_FileStream->Feed(bytes, length);
        const std::string error = m_FileStream->GetError();
        if (!error.empty())
        {
            Fail(error);
            m_FileStream->Finish();
            return false;
        }
    }
    // Counts bytes as they arrived, before decoding and without the header, which is what
    // GetProgressForLevel compares with a level's dataBytes.
    AtomicAdd(&m_Processed, int(length));
    return true;
}

bool OrrexWebStream::CreateFileStream()
{
    // Update and GetFileStream read the pointer under this mutex, so they see either null or a
    // stream that is fully set up. It also guards the factory.
    MutexAutoLock lock(GetWebStreamMutex());
    const bool compressed = m_Header.compressed;
    // A stored block is as long as the file minus its header; a file that
    // does not say how long it is has no such block.
    if (!compressed && m_Header.completeFileSize <= m_Header.headerSize)
    {
        Fail(kHeaderError);
        return false;
    }
    FileStream* stream = nullptr;
    if (!m_CacheKey.empty())
    {
        if (g_CacheFileStreamFactory == nullptr)
        {
            Fail(kNoCacheError);
            return false;
        }
        stream = g_CacheFileStreamFactory(compressed, m_CacheKey, m_CacheVersion);
    }
    else if (compressed)
    {
        stream = ORREX_NEW(CompressedFileStreamMemory, kMemFile)();
    }
    else
    {
        stream = ORREX_NEW(UncompressedFileStream, kMemFile)();
    }
    if (stream == nullptr)
    {
        Fail(kNoCacheError);
        return false;
    }
    // Both stored kinds (in memory and into the download cache) derive from
    // UncompressedFileStream.
    if (!compressed)
        static_cast<UncompressedFileStream*>(stream)->SetTotalSize(m_Header.completeFileSize - m_Header.headerSize);
    m_FileStream = stream;
    return true;
}

void OrrexWebStream::HandleEndOfInput()
{
    // The input ended before a header was parsed, as with an empty download.
    if (m_FileStream == nullptr)
    {
        if (!HasError())
            Fail(kHeaderError);
    }
    else if (m_FileStream->GetProcessedSize() != m_FileStream->GetTotalSize() && !HasError())
    {
        Fail(kLengthError);
        // Nothing is committed into the download cache: its kinds are only
        // deleted, which drops what they wrote.
        if (IsMemoryFileStreamKind(m_FileStream->GetKind()))
            m_FileStream->Finish();
    }
    else
    {
        // The error is read after Finish so that one it raises is reported too.
        m_FileStream->Finish();
        const std::string error = m_FileStream->GetError();
        if (!error.empty())
            Fail(error);
    }
    // Raised last: for streams that write into the cache, Update takes this flag to mean that
    // Finish has run.
    AtomicStore(&m_ProcessingFinished, true);
}

// --- Main thread ---

void OrrexWebStream::Update()
{
    MutexAutoLock lock(GetWebStreamMutex());
    if (HasError() || m_FileStream == nullptr)
        return;
    const int levelCount = int(m_Header.levels.size());
    const int processed = int(m_FileStream->GetProcessedSize());
    int counter = m_LevelsComplete;
    // Stops at the first level that is not fully decoded: with decodedBytes of 1000, 5000 and 9000
    // and 6000 processed, a count of 0 rises to 2.
    while (counter < levelCount && int(m_Header.levels[size_t(counter)].decodedBytes) <= processed)
        ++counter;
    if (counter == m_LevelsComplete)
        return;

    if (IsMemoryFileStreamKind(m_FileStream->GetKind()))
    {
        // An incomplete directory is still arriving: next frame.
        if (!ParseFileStreamDirectory(*m_FileStream, true))
            return;
    }
    else if (!IsProcessingFinished())
    {
        // The cached files exist only once the cache has committed them.
        return;
    }
    // Update may run on the loading thread (WaitAndUpdate) while the main
    // thread asks for progress.
    AtomicStore(&m_LevelsComplete, counter);
    // Stored after the count, so a thread that sees the stream ready also finds its levels
    // counted.
    AtomicStore(&m_Ready, counter >= int(m_Header.levelsNeeded));
    // A complete stream needs no further Update. UpdateAllWebStreams walks a copy of the list, so
    // removal here does not disturb its loop.
    if (counter == levelCount)
        RemoveFromLiveStreams(this);
}

void OrrexWebStream::WaitAndUpdate()
{
    // Call this without the web-stream mutex held: the processing thread takes it to create the
    // file stream and could otherwise never end. After the wait the decoded size is final, so a
    // single Update counts every level that was decoded.
    m_Thread.WaitForExit();
    Update();
}

float OrrexWebStream::GetProgressForLevel(int level)
{
    // The processing thread fills the level table before it marks the header
    // parsed.
    if (!IsHeaderParsed() || level < 0 || size_t(level) >= m_Header.levels.size())
    {
        ErrorString("GetProgressForLevel level index is out of range");
        return 0.0f;
    }
    if (level < GetLevelsComplete())
        return 1.0f;
    const uint32_t needed = m_Header.levels[size_t(level)].dataBytes;
    if (needed == 0)
        return 1.0f;
    const float progress = float(GetProcessed()) / float(needed);
    // Bytes fed can pass the level's end before Update counts it, hence the upper cap: 3000 of
    // 4000 gives 0.75, 5000 of 4000 gives 1.
    return progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
}

float OrrexWebStream::GetProgress()
{
    if (!IsHeaderParsed())
        return 0.0f;
    // Nothing needed: ready as soon as the header is there.
    if (m_Header.levelsNeeded == 0)
        return 1.0f;
    // Levels are numbered from 0, so a need for 3 levels is measured on level 2.
    return GetProgressForLevel(int(m_Header.levelsNeeded) - 1);
}
