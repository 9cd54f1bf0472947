#include "PlatformDependent/CommonWebPlugin/LzmaStepDecoder.h"

#include "PlatformDependent/CommonWebPlugin/LzmaDecoderMemory.h"

LzmaDecodeStep PlanLzmaDecodeStep(uint32_t totalSize, uint32_t decoded)
{
    const size_t remaining = decoded < totalSize ? totalSize - decoded : 0;
    if (remaining <= kLzmaStepSize)
        return {remaining, true};
    return {kLzmaStepSize, false};
}

LzmaStepDecoder::LzmaStepDecoder() : m_Stream(), m_Ready(false), m_Finished(false)
{
}

LzmaStepDecoder::~LzmaStepDecoder()
{
    End();
}

int LzmaStepDecoder::Init(const uint8_t properties[kLzmaPropertiesSize])
{
    End();
    const lzma_allocator* allocator = GetLzmaDecoderAllocator();
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_ret result = lzma_properties_decode(&filters[0], allocator, properties, kLzmaPropertiesSize);
    if (result != LZMA_OK)
        return int(result);

    m_Stream = lzma_stream(); // LZMA_STREAM_INIT: all zero
    m_Stream.allocator = allocator;
    result = lzma_raw_decoder(&m_Stream, filters);
    // The decoder keeps its own copy of the options.
    allocator->free(allocator->opaque, filters[0].options);
    if (result != LZMA_OK)
    {
        lzma_end(&m_Stream);
        return int(result);
    }
    m_Ready = true;
    m_Finished = false;
    return int(LZMA_OK);
}

bool LzmaStepDecoder::Decode(const uint8_t* input, size_t inputSize, uint8_t* output, const LzmaDecodeStep& step,
                             size_t* consumed, size_t* produced)
{
    *consumed = 0;
    *produced = 0;
    if (m_Finished || step.outputLimit == 0)
        return true;
    m_Stream.next_in = input;
    m_Stream.avail_in = inputSize;
    m_Stream.next_out = output;
    m_Stream.avail_out = step.outputLimit;
    // The finishing step still runs with LZMA_RUN: liblzma takes no new input
    // after LZMA_FINISH, and the rest of the stream may arrive in pieces. The
    // output limit of exactly what remains ends the stream where it must.
    const lzma_ret result = lzma_code(&m_Stream, LZMA_RUN);
    *consumed = inputSize - m_Stream.avail_in;
    *produced = step.outputLimit - m_Stream.avail_out;
    if (result != LZMA_OK && result != LZMA_STREAM_END)
        return false;
    if (step.finish && *produced == step.outputLimit)
        m_Finished = true;
    return true;
}

void LzmaStepDecoder::End()
{
    if (!m_Ready)
        return;
    lzma_end(&m_Stream);
    m_Ready = false;
}
