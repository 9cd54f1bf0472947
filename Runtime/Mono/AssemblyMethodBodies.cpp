/*
 * Walks one method's body in a loaded image and returns an empty string, or a sentence naming the
 * first fault found. The header comes first, in its one-byte or twelve-byte form, and gives the
 * size of the code. The code is then decoded in order with the help of opcode tables, which say
 * how many operand bytes follow each opcode and which of them are metadata tokens to look up.
 * Branch targets gathered on the way are compared with the instruction starts once all the code is
 * decoded. Exception clauses come last, as their ranges are measured against a code size already
 * known to fit the section.
 */
#include "Runtime/Mono/AssemblyMethodBodies.h"

#include "Runtime/Mono/AssemblySignatures.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace AssemblyMetadata
{
namespace
{
// What follows an instruction's opcode.
enum Operand : uint8_t
{
    kNoInstruction, // an opcode no instruction has
    kNoOperand,
    kOperand1,
    kOperand2,
    kOperand4,
    kOperand8,
    kSwitchTargets,
    // The order matters from here on: CheckCode treats this value and all later ones as four-byte
    // tokens, and kWanted in CheckToken is indexed by the enum's values. A new operand that is no
    // token belongs above this one.
    kFieldToken,
    kMethodToken,
    kTypeToken,
    kAnyToken,      // ldtoken
    kCallSiteToken, // calli
    kStringToken,
};

// Indexed directly by an opcode byte, so each array has an entry for all 256 values and a lookup
// needs no range test.
struct OpcodeTables
{
    Operand oneByte[256];
    Operand twoByte[256]; // after 0xFE
};

// The range includes last. The counter is an int because a byte-sized one would wrap at 0xFF and
// never end the loop.
void Fill(Operand* table, int first, int last, Operand operand)
{
    for (int opcode = first; opcode <= last; ++opcode)
        table[opcode] = operand;
}

// The instruction set of the common intermediate language, by operand.
OpcodeTables MakeOpcodeTables()
{
    OpcodeTables tables;
    // Both arrays start out uninitialised, so they are filled first. Opcodes not assigned below,
    // such as 0x24 or 0x77, stay kNoInstruction and are refused. So does 0xFE in the one-byte
    // table, which CheckCode replaces with a lookup in the second table.
    Fill(tables.oneByte, 0x00, 0xFF, kNoInstruction);
    Fill(tables.twoByte, 0x00, 0xFF, kNoInstruction);
    Operand* one = tables.oneByte;
    Fill(one, 0x00, 0x0D, kNoOperand); // nop .. stloc.3
    Fill(one, 0x0E, 0x13, kOperand1);  // ldarg.s .. stloc.s
    Fill(one, 0x14, 0x1E, kNoOperand); // ldnull, ldc.i4.m1 .. ldc.i4.8
    one[0x1F] = kOperand1;             // ldc.i4.s
    one[0x20] = kOperand4;             // ldc.i4
    one[0x21] = kOperand8;             // ldc.i8
    one[0x22] = kOperand4;             // ldc.r4
    one[0x23] = kOperand8;             // ldc.r8
    Fill(one, 0x25, 0x26, kNoOperand); // dup, pop
    Fill(one, 0x27, 0x28, kMethodToken); // jmp, call
    one[0x29] = kCallSiteToken;        // calli
    one[0x2A] = kNoOperand;            // ret
    Fill(one, 0x2B, 0x37, kOperand1);  // short branches
    Fill(one, 0x38, 0x44, kOperand4);  // branches
    one[0x45] = kSwitchTargets;
    Fill(one, 0x46, 0x6E, kNoOperand); // indirect loads and stores, arithmetic, conversions
    one[0x6F] = kMethodToken;          // callvirt
    Fill(one, 0x70, 0x71, kTypeToken); // cpobj, ldobj
    one[0x72] = kStringToken;          // ldstr
    one[0x73] = kMethodToken;          // newobj
    Fill(one, 0x74, 0x75, kTypeToken); // castclass, isinst
    one[0x76] = kNoOperand;            // conv.r.un
    one[0x79] = kTypeToken;            // unbox
    one[0x7A] = kNoOperand;            // throw
    Fill(one, 0x7B, 0x80, kFieldToken); // ldfld .. stsfld
    one[0x81] = kTypeToken;            // stobj
    Fill(one, 0x82, 0x8B, kNoOperand); // conv.ovf.*.un
    Fill(one, 0x8C, 0x8D, kTypeToken); // box, newarr
    one[0x8E] = kNoOperand;            // ldlen
    one[0x8F] = kTypeToken;            // ldelema
    Fill(one, 0x90, 0xA2, kNoOperand); // ldelem.* and stelem.*
    Fill(one, 0xA3, 0xA5, kTypeToken); // ldelem, stelem, unbox.any
    Fill(one, 0xB3, 0xBA, kNoOperand); // conv.ovf.*
    one[0xC2] = kTypeToken;            // refanyval
    one[0xC3] = kNoOperand;            // ckfinite
    one[0xC6] = kTypeToken;            // mkrefany
    one[0xD0] = kAnyToken;             // ldtoken
    Fill(one, 0xD1, 0xDC, kNoOperand); // conversions, checked arithmetic, endfinally
    one[0xDD] = kOperand4;             // leave
    one[0xDE] = kOperand1;             // leave.s
    Fill(one, 0xDF, 0xE0, kNoOperand); // stind.i, conv.u
    Operand* two = tables.twoByte;
    Fill(two, 0x00, 0x05, kNoOperand); // arglist, ceq .. clt.un
    Fill(two, 0x06, 0x07, kMethodToken); // ldftn, ldvirtftn
    Fill(two, 0x09, 0x0E, kOperand2);  // ldarg .. stloc
    two[0x0F] = kNoOperand;            // localloc
    two[0x11] = kNoOperand;            // endfilter
    two[0x12] = kOperand1;             // unaligned.
    Fill(two, 0x13, 0x14, kNoOperand); // volatile., tail.
    Fill(two, 0x15, 0x16, kTypeToken); // initobj, constrained.
    Fill(two, 0x17, 0x18, kNoOperand); // cpblk, initblk
    two[0x19] = kOperand1;             // no.
    two[0x1A] = kNoOperand;            // rethrow
    two[0x1C] = kTypeToken;            // sizeof
    Fill(two, 0x1D, 0x1E, kNoOperand); // refanytype, readonly.
    return tables;
}

// br.s .. blt.un.s and leave.s; br .. blt.un and leave.
bool IsShortBranch(uint8_t opcode)
{
    return (opcode >= 0x2B && opcode <= 0x37) || opcode == 0xDE;
}
bool IsBranch(uint8_t opcode)
{
    return (opcode >= 0x38 && opcode <= 0x44) || opcode == 0xDD;
}

const OpcodeTables& Opcodes()
{
    // Built on the first call and shared by later ones; the language runs this initialiser once
    // even when several threads arrive together.
    static const OpcodeTables tables = MakeOpcodeTables();
    return tables;
}

// The top byte of a user string token. It is no metadata table: the low 24 bits are an index into
// the user string heap, not a row.
const uint32_t kUserStringTable = 0x70;

class BodyCheck
{
public:
    // The row serves only to name the method in messages. The reader is kept by reference and must
    // outlive this object.
    BodyCheck(const Reader& reader, uint32_t row) : m_Reader(reader), m_Row(row) {}

    std::string Check(uint32_t rva);

private:
    std::string Where() const { return std::string("the MethodDef table's row ") + std::to_string(m_Row) + "'s body"; }
    // The offset counts from the first byte of the code, not from the header or the start of the
    // file.
    std::string At(size_t offset) const
    {
        char text[48];
        std::snprintf(text, sizeof text, " at IL_%04zx", offset);
        return text;
    }
    std::string CheckCode(size_t code, uint32_t codeSize);
    std::string CheckBranches(uint32_t codeSize);
    std::string CheckToken(Operand operand, uint32_t token, size_t offset);
    bool TypeTokenNamesARow(uint32_t token) const;
    // The first byte of the MemberRef row's signature (checked before).
    uint8_t MemberRefSignatureKind(uint32_t row) const;

    const Reader& m_Reader;
    uint32_t m_Row;
    // Where each instruction of the code starts, and where each branch
    // goes (and from where): the runtime's compiler follows a branch
    // without asking whether it lands in the code.
    std::vector<uint8_t> m_Starts;
    // Targets are signed and 64 bits wide, so a displacement that leads before the code stays
    // negative instead of wrapping into range.
    std::vector<std::pair<int64_t, size_t>> m_Branches;
};

bool BodyCheck::TypeTokenNamesARow(uint32_t token) const
{
    // A token holds its table in the top byte and a row, counted from 1, in the low 24 bits:
    // 0x01000005 is row 5 of TypeRef. Row 0 names nothing. The table is tested first because Rows
    // indexes an array without a check of its own.
    const uint32_t table = token >> 24;
    const uint32_t row = token & 0xFFFFFF;
    return (table == kTypeDef || table == kTypeRef || table == kTypeSpec) && row != 0 && row <= m_Reader.Rows(int(table));
}

uint8_t BodyCheck::MemberRefSignatureKind(uint32_t row) const
{
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    // Cell needs a row between 1 and Rows, so callers test the range before they come here. 0xFF
    // stands for a signature that cannot be read or is empty.
    if (!m_Reader.Blob(m_Reader.Cell(kMemberRef, row, kMemberRefSignatureColumn), &data, &length) || length == 0)
        return 0xFF;
    return data[0];
}

std::string BodyCheck::CheckToken(Operand operand, uint32_t token, size_t offset)
{
    const uint32_t table = token >> 24;
    const uint32_t row = token & 0xFFFFFF;
    if (operand == kStringToken)
    {
        if (table != kUserStringTable || !m_Reader.UserString(row))
            return Where() + " loads a string the user string heap does not hold" + At(offset);
        return std::string();
    }
    // Two steps follow: whether the token's table suits the instruction, then whether the row
    // exists. For an allowed table the number is also a valid index for Rows.
    bool allowed = false;
    switch (operand)
    {
    // MemberRef holds both fields and methods, so its table number alone does not settle the case
    // and the signature's first byte decides. The row is tested before that read, so a MemberRef
    // row out of range is reported as a token of the wrong kind rather than by the row count
    // message below.
    case kFieldToken:
        allowed = table == kField || (table == kMemberRef && row != 0 && row <= m_Reader.Rows(kMemberRef) &&
                                      IsFieldSignature(MemberRefSignatureKind(row)));
        break;
    case kMethodToken:
        allowed = table == kMethodDef || table == kMethodSpec ||
                  (table == kMemberRef && row != 0 && row <= m_Reader.Rows(kMemberRef) &&
                   !IsFieldSignature(MemberRefSignatureKind(row)));
        break;
    case kTypeToken: allowed = table == kTypeDef || table == kTypeRef || table == kTypeSpec; break;
    case kAnyToken:
        allowed = table == kTypeDef || table == kTypeRef || table == kTypeSpec || table == kField ||
                  table == kMethodDef || table == kMemberRef || table == kMethodSpec;
        break;
    case kCallSiteToken: allowed = table == kStandAloneSig; break;
    default: break;
    }
    static const char* const kWanted[] = {"", "", "", "", "", "", "", "a field's", "a method's", "a type's",
                                          "a member's or a type's", "a call site's", ""};
    if (!allowed)
        return Where() + " names a token of the " + TableName(int(table)) + " table where " + kWanted[operand] +
               " must be" + At(offset);
    if (row == 0 || row > m_Reader.Rows(int(table)))
        return Where() + " names row " + std::to_string(row) + " of the " + TableName(int(table)) + " table, which has " +
               std::to_string(m_Reader.Rows(int(table))) + At(offset);
    if (operand == kCallSiteToken)
    {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        // The low four bits of a signature's first byte give its kind and the higher ones are
        // flags, so they are masked off: 0x20, an instance method's, compares as 0.
        if (!m_Reader.Blob(m_Reader.Cell(kStandAloneSig, row, kStandAloneSigSignatureColumn), &data, &length) ||
            length == 0 || (data[0] & 0x0F) > kSignatureVarArg)
            return Where() + " calls through a signature that is no method's" + At(offset);
    }
    return std::string();
}

std::string BodyCheck::CheckCode(size_t code, uint32_t codeSize)
{
    const OpcodeTables& opcodes = Opcodes();
    const uint8_t* bytes = m_Reader.Bytes() + code;
    // One mark for each byte of code, cleared along with the branches so that nothing remains from
    // an earlier run.
    m_Starts.assign(codeSize, 0);
    m_Branches.clear();
    size_t at = 0;
    while (at < codeSize)
    {
        const size_t start = at;
        Operand operand = opcodes.oneByte[bytes[at++]];
        if (bytes[start] == 0xFE)
        {
            // 0xFE is only the first half of an opcode, so a second byte must exist before it is
            // read.
            if (at >= codeSize)
                return Where() + " ends inside an instruction" + At(start);
            operand = opcodes.twoByte[bytes[at++]];
        }
        size_t length = 0;
        switch (operand)
        {
        case kNoInstruction: return Where() + " has an instruction of no known kind" + At(start);
        case kNoOperand: break;
        case kOperand1: length = 1; break;
        case kOperand2: length = 2; break;
        case kOperand8: length = 8; break;
        case kSwitchTargets:
            // The count of targets must itself lie in the code before it can be read. With a count
            // of 3 the operand is 4 + 4 * 3 = 16 bytes.
            if (codeSize - at < 4)
                return Where() + " ends inside an instruction" + At(start);
            length = 4 + 4 * size_t(m_Reader.U32At(code + at));
            break;
        default: length = 4; break;
        }
        // At this point at is no more than codeSize, so the subtraction cannot wrap. The operand
        // reads below rely on this test.
        if (length > codeSize - at)
            return Where() + " ends inside an instruction" + At(start);
        if (operand >= kFieldToken)
        {
            const std::string fault = CheckToken(operand, m_Reader.U32At(code + at), start);
            if (!fault.empty())
                return fault;
        }
        // Only the first byte is marked, so a branch into an operand or to the second byte of a
        // two-byte opcode is refused.
        m_Starts[start] = 1;
        // Displacements count from the end of the whole instruction, and for a switch from the end
        // of its last target. The bytes 2B FE at IL_0000 give 2 - 2 = 0, a branch to itself.
        const int64_t next = int64_t(at + length);
        // The first byte is what gets tested. For a two-byte opcode it is 0xFE, which is in
        // neither branch range, so the operand of unaligned. is not taken for a displacement.
        if (operand == kOperand1 && IsShortBranch(bytes[start]))
            m_Branches.push_back({next + int8_t(bytes[at]), start});
        else if (operand == kOperand4 && IsBranch(bytes[start]))
            m_Branches.push_back({next + int32_t(m_Reader.U32At(code + at)), start});
        else if (operand == kSwitchTargets)
        {
            for (size_t target = at + 4; target < at + length; target += 4)
                m_Branches.push_back({next + int32_t(m_Reader.U32At(code + target)), start});
        }
        at += length;
    }
    return CheckBranches(codeSize);
}

std::string BodyCheck::CheckBranches(uint32_t codeSize)
{
    // This has to wait until the whole code is decoded, since a forward branch leads to an
    // instruction not yet marked when it is met.
    for (const std::pair<int64_t, size_t>& branch : m_Branches)
    {
        // The range tests come first because they keep the index into m_Starts within bounds.
        if (branch.first < 0 || branch.first >= int64_t(codeSize) || m_Starts[size_t(branch.first)] == 0)
            return Where() + " branches to no instruction of its code" + At(branch.second);
    }
    return std::string();
}

std::string BodyCheck::Check(uint32_t rva)
{
    size_t at = 0;
    size_t left = 0;
    // Only one byte is asked for, as the header's form and the body's length are not known until
    // it is read. What is left of the section bounds all later reads.
    if (!m_Reader.MapRva(rva, 1, &at, &left))
        return Where() + " lies out of the file";
    const uint8_t* bytes = m_Reader.Bytes();
    const uint32_t first = bytes[at];
    // The low two bits tell the forms apart. In the one-byte form the other six are the code size,
    // 63 at most: 0x0A is 2 in the low bits and 0x0A >> 2 = 2 bytes of code.
    if ((first & 3) == 2)
    {
        const uint32_t codeSize = first >> 2;
        if (codeSize + 1 > left)
            return Where() + " runs past its section";
        return CheckCode(at + 1, codeSize);
    }
    if ((first & 3) != 3)
        return Where() + " starts with no known header";
    if (left < 12)
        return Where() + " header runs past its section";
    const uint32_t flags = m_Reader.U16At(at);
    // The top four bits give the header's size in four-byte units, so 3 means the 12 bytes that
    // the offsets below count on. Flags of 0x301B pass here, and their 0x08 bit announces data
    // sections after the code.
    if ((flags >> 12) != 3)
        return Where() + " header is of no known size";
    const uint32_t codeSize = m_Reader.U32At(at + 4);
    const uint32_t locals = m_Reader.U32At(at + 8);
    // Zero means the method has no locals. Otherwise the token must name an existing StandAloneSig
    // row, as 0x11000002 does when that table has at least two.
    if (locals != 0 && ((locals >> 24) != kStandAloneSig || (locals & 0xFFFFFF) == 0 ||
                        (locals & 0xFFFFFF) > m_Reader.Rows(kStandAloneSig)))
        return Where() + " names locals the StandAloneSig table does not hold";
    if (codeSize > left - 12)
        return Where() + " runs past its section";
    const std::string codeFault = CheckCode(at + 12, codeSize);
    if (!codeFault.empty())
        return codeFault;
    if (!(flags & 0x08))
        return std::string();
    // Data sections (the exception clauses) follow the code, four-byte aligned.
    size_t section = (12 + size_t(codeSize) + 3) & ~size_t(3);
    // section is an offset from the body's header, the same base as left. With 5 bytes of code the
    // first section is at 12 + 5 = 17, rounded up to 20.
    for (bool more = true; more;)
    {
        if (section + 4 > left)
            return Where() + " has exception clauses past its section";
        const uint32_t kind = bytes[at + section];
        const bool fat = (kind & 0x40) != 0;
        // The large form keeps its size in the three bytes after the kind, the small form in one.
        // The size includes the four-byte section header, so less than 4 is refused, which also
        // makes the loop advance on each pass.
        const uint32_t size = fat ? (m_Reader.U32At(at + section) >> 8) : bytes[at + section + 1];
        if (size < 4 || size > left - section)
            return Where() + " has exception clauses past its section";
        // A section without this bit holds no exception clauses and is stepped over by its size.
        if (kind & 0x01)
        {
            const size_t clauseSize = fat ? 24 : 12;
            // A small section with one clause is 4 + 12 = 16 bytes long. Bytes at the end too few
            // for a whole clause are not read.
            for (size_t clause = section + 4; clause + clauseSize <= section + size; clause += clauseSize)
            {
                const size_t c = at + clause;
                const uint32_t clauseFlags = fat ? m_Reader.U32At(c) : m_Reader.U16At(c);
                // Small clauses pack their fields without padding: two-byte offsets at 2 and 5,
                // one-byte lengths at 4 and 7. The values are widened to 64 bits so the sums below
                // cannot wrap; in 32 bits 0xFFFFFFF0 + 0x20 would come out as 0x10 and seem to
                // fit.
                const uint64_t tryOffset = fat ? m_Reader.U32At(c + 4) : m_Reader.U16At(c + 2);
                const uint64_t tryLength = fat ? m_Reader.U32At(c + 8) : bytes[c + 4];
                const uint64_t handlerOffset = fat ? m_Reader.U32At(c + 12) : m_Reader.U16At(c + 5);
                const uint64_t handlerLength = fat ? m_Reader.U32At(c + 16) : bytes[c + 7];
                if (tryOffset + tryLength > codeSize || handlerOffset + handlerLength > codeSize)
                    return Where() + " has an exception clause outside its code";
                // A typed catch names the type it catches.
                if (clauseFlags == 0 && !TypeTokenNamesARow(m_Reader.U32At(c + (fat ? 20 : 8))))
                    return Where() + " has an exception clause that catches no type the tables hold";
            }
        }
        // The top bit says another section follows, again at a multiple of four from the header;
        // the test at the head of the loop then checks that it fits.
        more = (kind & 0x80) != 0;
        section = (section + size + 3) & ~size_t(3);
    }
    return std::string();
}
} // namespace

// Each call uses a new BodyCheck, so no state passes from one method to the next.
std::string CheckMethodBody(const Reader& reader, uint32_t row, uint32_t rva)
{
    return BodyCheck(reader, row).Check(rva);
}
} // namespace AssemblyMetadata
