// A downloaded clip's set-up and the kit file callbacks it hands the kit,
// over the download cursor functions of AudioClipDownload.

#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioClipDownload.h"
#include "Runtime/Player/WWW.h"

// Sets the clip up from a download; a null one clears the link and counts as success. A type of 0
// means it is taken from the URL, and if that yields 0 too, the clip keeps no download and the
// method returns false.
bool AudioClip::InitWithWWW(WWW* download, bool stream, int type)
{
    // Made once and kept: a sound of this clip names it as its file.
    if (m_Download == nullptr)
        m_Download = std::make_unique<AudioDownloadFile>(AudioDownloadFile{nullptr, false});
    m_Download->download = download;
    if (download == nullptr)
        return true;
    m_Type = type != 0 ? type : GetAudioTypeFromURL(download->GetUrl() != nullptr ? download->GetUrl() : "");
    if (m_Type == 0)
    {
        m_Download->download = nullptr;
        return false;
    }
    // The reference is taken only once the type is settled, so the failure return above has none
    // to give back.
    download->Retain();
    m_Download->streamed = stream;
    m_WebClip = true;
    LoadSound();
    return true;
}

int AudioClip::StreamOpenCallback(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
    AudioDownloadCursor* cursor = nullptr;
    // The name argument carries a pointer to the clip's AudioDownloadFile, not text, so it is cast
    // back. The cursor becomes the user data that the other four callbacks receive; after a failed
    // open it is null.
    const int result =
        AudioDownloadOpen(reinterpret_cast<AudioDownloadFile*>(const_cast<char*>(name)), fileSize, handle, &cursor);
    *userData = cursor;
    return result;
}

int AudioClip::StreamCloseCallback(void* handle, void* userData)
{
    return AudioDownloadClose(handle, static_cast<AudioDownloadCursor*>(userData));
}

int AudioClip::StreamReadCallback(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead,
                                  void* userData)
{
    return AudioDownloadRead(handle, buffer, size, bytesRead, static_cast<AudioDownloadCursor*>(userData));
}

int AudioClip::StreamSizeCallback(void* handle, unsigned int* fileSize, void* userData)
{
    return AudioDownloadSize(handle, fileSize, static_cast<AudioDownloadCursor*>(userData));
}

int AudioClip::StreamSeekCallback(void* handle, unsigned int position, void* userData)
{
    return AudioDownloadSeek(handle, position, static_cast<AudioDownloadCursor*>(userData));
}
