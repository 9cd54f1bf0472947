#include "Runtime/Mono/AssemblyMethodBodies.h"

namespace AssemblyMetadata
{
std::string CheckMethodBody(const Reader& reader, uint32_t row, uint32_t rva)
{
    const std::string where = std::string("the MethodDef table's row ") + std::to_string(row) + "'s body";
    size_t at = 0;
    size_t left = 0;
    if (!reader.MapRva(rva, 1, &at, &left))
        return where + " lies out of the file";
    const uint8_t* bytes = reader.Bytes();
    const uint32_t first = bytes[at];
    if ((first & 3) == 2)
    {
        if ((first >> 2) + 1 > left)
            return where + " runs past its section";
        return std::string();
    }
    if ((first & 3) != 3)
        return where + " starts with no known header";
    if (left < 12)
        return where + " header runs past its section";
    const uint32_t flags = reader.U16At(at);
    if ((flags >> 12) != 3)
        return where + " header is of no known size";
    const uint32_t codeSize = reader.U32At(at + 4);
    const uint32_t locals = reader.U32At(at + 8);
    if (locals != 0 && ((locals >> 24) != kStandAloneSig || (locals & 0xFFFFFF) == 0 ||
                        (locals & 0xFFFFFF) > reader.Rows(kStandAloneSig)))
        return where + " names locals the StandAloneSig table does not hold";
    if (codeSize > left - 12)
        return where + " runs past its section";
    if (!(flags & 0x08))
        return std::string();
    // Data sections (the exception clauses) follow the code, four-byte aligned.
    size_t section = (12 + size_t(codeSize) + 3) & ~size_t(3);
    for (bool more = true; more;)
    {
        if (section + 4 > left)
            return where + " has exception clauses past its section";
        const uint32_t kind = bytes[at + section];
        const bool fat = (kind & 0x40) != 0;
        const uint32_t size = fat ? (reader.U32At(at + section) >> 8) : bytes[at + section + 1];
        if (size < 4 || size > left - section)
            return where + " has exception clauses past its section";
        if (kind & 0x01)
        {
            const size_t clauseSize = fat ? 24 : 12;
            for (size_t clause = section + 4; clause + clauseSize <= section + size; clause += clauseSize)
            {
                const size_t c = at + clause;
                const uint64_t tryOffset = fat ? reader.U32At(c + 4) : reader.U16At(c + 2);
                const uint64_t tryLength = fat ? reader.U32At(c + 8) : bytes[c + 4];
                const uint64_t handlerOffset = fat ? reader.U32At(c + 12) : reader.U16At(c + 5);
                const uint64_t handlerLength = fat ? reader.U32At(c + 16) : bytes[c + 7];
                if (tryOffset + tryLength > codeSize || handlerOffset + handlerLength > codeSize)
                    return where + " has an exception clause outside its code";
            }
        }
        more = (kind & 0x80) != 0;
        section = (section + size + 3) & ~size_t(3);
    }
    return std::string();
}
} // namespace AssemblyMetadata
