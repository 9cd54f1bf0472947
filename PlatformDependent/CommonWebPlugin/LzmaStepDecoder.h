#pragma once
// liblzma's raw LZMA1 decoder, made from the 5 property bytes of the
// stand-alone LZMA header, decoding in bounded steps. Memory comes from
// GetLzmaDecoderAllocator. One thread at a time.

#include <lzma.h>

#include <cstddef>
#include <cstdint>

// The 13-byte stand-alone header: properties, then the decoded size
// (little-endian, 64 bits, of which the low 32 are used).
const size_t kLzmaPropertiesSize = 5;
const size_t kLzmaHeaderSize = 13;
// Most output one decoding step produces.
const size_t kLzmaStepSize = 0x40000;

// How much the next step may produce: a full step, or what remains with the
// stream to finish within it.
struct LzmaDecodeStep
{
    size_t outputLimit;
    bool finish;
};
LzmaDecodeStep PlanLzmaDecodeStep(uint32_t totalSize, uint32_t decoded);

class LzmaStepDecoder
{
public:
    LzmaStepDecoder();
    ~LzmaStepDecoder();
    LzmaStepDecoder(const LzmaStepDecoder&) = delete;
    LzmaStepDecoder& operator=(const LzmaStepDecoder&) = delete;

    // 0 (LZMA_OK) when the decoder is ready, else liblzma's lzma_ret.
    int Init(const uint8_t properties[kLzmaPropertiesSize]);
    bool IsReady() const { return m_Ready; }
    // One step: consumes input and produces at most outputLimit bytes. A
    // finishing step's output ends the stream: later input is never decoded.
    // False on a decoder error.
    bool Decode(const uint8_t* input, size_t inputSize, uint8_t* output, const LzmaDecodeStep& step,
                size_t* consumed, size_t* produced);
    // Frees the decoder; Init may follow.
    void End();

private:
    lzma_stream m_Stream;
    bool m_Ready;
    bool m_Finished;
};
