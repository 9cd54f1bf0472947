#pragma once
// Writes 16-bit PCM WAV files: the header is written at Open with a zero
// length and patched at Close, so a closed file is always complete.

#include <cstdint>
#include <cstdio>
#include <string>

namespace SoundKit
{

class WavFileWriter
{
public:
    ~WavFileWriter() { Close(); }
    // False when the file cannot be created.
    bool Open(const std::string& path, int sampleRate, int channels);
    bool IsOpen() const { return m_File != nullptr; }
    // Floats are clamped to -1..1 and scaled by 32767.
    void Write(const float* samples, size_t count);
    void Close();

private:
    std::FILE* m_File = nullptr;
    uint32_t m_DataBytes = 0;
    int m_SampleRate = 0;
    int m_Channels = 0;
};

} // namespace SoundKit
