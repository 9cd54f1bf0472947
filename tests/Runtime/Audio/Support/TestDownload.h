#pragma once
// A download for the clip's file callbacks: its bytes are all there, and
// `received` and `progress` say how much has arrived. `locks` counts the
// lock brackets still open.

#include "Runtime/Player/WWW.h"

#include <cstddef>
#include <cstdint>

class TestDownload : public WWW
{
public:
    TestDownload(const uint8_t* data, size_t size) : WWW(false, 0), data(data), size(size) {}

    const uint8_t* data;
    size_t size;
    size_t received = 0;
    float progress = 0.0f;
    int locks = 0;

    int Retain() override { return 1; }
    int Release() override { return 1; }
    const uint8_t* GetData() override { return data; }
    const uint8_t* GetReceivedData() override { return data; }
    size_t GetSize() override { return size; }
    size_t GetReceivedSize() override { return received; }
    double GetTimeLeft() override { return 0.0; }
    void LockReceivedData() override { ++locks; }
    void UnlockReceivedData() override { --locks; }
    void Cancel() override {}
    bool IsDone() override { return received == size; }
    float GetProgress() override { return progress; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetError() override { return nullptr; }
    const char* GetUrl() override { return "http://127.0.0.1/clip"; }
    bool CanAccessData() override { return true; }
    void WaitUntilDone() override {}
    int GetKind() override { return kPlatformDownload; }
};
