/*
 * Decodes an LZMA stream as its bytes arrive. The first Feed starts the decoder from the header;
 * after that Feed loops, decoding a step into the step buffer, handing it to WriteDecoded and then
 * publishing the new count. The memory variant copies each step into its blocks, and its directory
 * can be parsed against the published count while decoding goes on.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"

#include "PlatformDependent/CommonWebPlugin/LzmaStepDecoder.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
const char* const kDecompressionFailure = "Invalid Orrex Web File (Decompression Failure).";
const char* const kOutOfMemory = "Invalid Orrex Web File (Out of memory while decompressing).";

uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    // The lowest byte comes first: 10 27 00 00 (hex) gives 10000.
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}
} // namespace

CompressedFileStream::CompressedFileStream()
    : m_DecoderReady(false), m_Decoder(new LzmaStepDecoder()), m_TotalSize(0), m_Decoded(0), m_StepBuffer(nullptr)
{
}

CompressedFileStream::~CompressedFileStream()
{
    Finish();
}

uint32_t CompressedFileStream::GetProcessedSize() const
{
    return AtomicLoad(&m_Decoded);
}

void CompressedFileStream::WriteDecoded(size_t)
{
}

void CompressedFileStream::Finish()
{
    ORREX_FREE(kMemFile, m_StepBuffer);
    m_StepBuffer = nullptr;
    // Only a decoder that started completely is ended here; StartDecoder cleans up after its own
    // failures.
    if (m_DecoderReady)
    {
        m_Decoder->End();
        m_DecoderReady = false;
    }
}

bool CompressedFileStream::StartDecoder(const uint8_t* bytes, size_t length)
{
    // The header must arrive whole in the first Feed; a shorter piece is an error and is not kept
    // for the next call.
    if (length <= kLzmaHeaderSize - 1)
    {
        SetError(FormatString("Invalid Orrex Web File (LZMA header to short, got %d, needed %d).", int(length),
                              int(kLzmaHeaderSize)));
        return false;
    }
    const int result = m_Decoder->Init(bytes);
    if (result != 0)
    {
        SetError(FormatString(
            "Invalid Orrex Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)", result,
            bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]));
        return false;
    }
    m_TotalSize = ReadLittleEndian32(bytes + kLzmaPropertiesSize);
    m_StepBuffer = static_cast<uint8_t*>(
        MallocLabeled(kLzmaStepSize, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (m_StepBuffer == nullptr)
    {
        m_Decoder->End();
        SetError(kOutOfMemory);
        return false;
    }
    // Set last, so a failed buffer allocation does not make Finish end the decoder a second time.
    m_DecoderReady = true;
    return true;
}

void CompressedFileStream::Feed(const uint8_t* bytes, size_t length)
{
    if (HasError())
        return;
    if (!m_DecoderReady)
    {
        if (!StartDecoder(bytes, length))
            return;
        bytes += kLzmaHeaderSize;
        length -= kLzmaHeaderSize;
    }
    while (length != 0)
    {
        const LzmaDecodeStep step = PlanLzmaDecodeStep(m_TotalSize, m_Decoded);
        size_t consumed = 0;
        size_t produced = 0;
        if (!m_Decoder->Decode(bytes, length, m_StepBuffer, step, &consumed, &produced))
        {
            SetError(kDecompressionFailure);
            return;
        }
        // No progress in either direction: at the declared size the rest of the input is ignored,
        // before it the stream is corrupt.
        if (consumed == 0 && produced == 0)
        {
            // What follows the declared size is not part of the data block.
            if (m_Decoded != m_TotalSize)
                SetError(kDecompressionFailure);
            return;
        }
        bytes += consumed;
        length -= consumed;
        // The decoder may take input without giving output yet, so there is nothing to write.
        if (produced == 0)
            continue;
        WriteDecoded(produced);
        if (HasError())
            return;
        // Stored only after a successful write, so a thread that loads the count finds that many
        // bytes already in place.
        AtomicStore(&m_Decoded, uint32_t(m_Decoded + produced));
    }
}

void CompressedFileStreamMemory::AddFile(const std::string& name, uint32_t start, uint32_t end)
{
    AddFileWithin(name, start, end, GetProcessedSize(), m_Blocks.GetBlocks());
}

void CompressedFileStreamMemory::WriteDecoded(size_t length)
{
    // Allocated at the first write, because the total size is known only once the header has been
    // read.
    if (m_Blocks.GetBlocks() == nullptr && !m_Blocks.Allocate(GetTotalSize()))
    {
        SetError(kOutOfMemory);
        return;
    }
    if (!m_Blocks.Write(GetDecodedUnlocked(), GetStepBuffer(), length))
        SetError(kOutOfMemory);
}

bool CompressedFileStreamMemory::ParseDirectory(bool clearNewError)
{
    // Files that end beyond the current count are left out; a later call can list them once more
    // is decoded.
    return ParseDirectoryFromBlocks(m_Blocks, GetProcessedSize(), clearNewError);
}
