#pragma once
// The transfer option word, chosen by whoever builds a transfer object, and
// the meta flags that each field's transfer call passes.

enum TransferOptions
{
    // Persistent pointers are stored as (m_FileID, m_PathID) and converted
    // through the persistent manager.
    kSerializedFileTransfer = 0x1,
    // Type-tree generation: nodes flagged kNoTypeTreeIndexMetaFlag take no index.
    kTypeTreeIndexSkipping = 0x20,
    // Set on every serialized file.
    kSerializedFileOption = 0x100,
    kBigEndianFile = 0x200,
    // Set together by the collection of unused assets.
    kUnusedAssetCollection = 0x2000,
    kUnusedAssetCollectionDeep = 0x2000000,
    // A copy made for cloning: components leave out their game object,
    // transforms their children and father.
    kCloningCopy = 0x4000,
    kLoadingThreadRead = 0x800000,
    kBuiltinResourcesFile = 0x1000000,
};

enum TransferMetaFlags
{
    kNoMetaFlags = 0,
    // Children of compound types: m_FileID, m_PathID, a string's characters.
    kCompoundChildMetaFlag = 0x1,
    // Reference collection follows the pointer.
    kStrongPPtrMetaFlag = 0x40,
    kNoTypeTreeIndexMetaFlag = 0x1000,
    // On the last child written before an align.
    kAlignBytesMetaFlag = 0x4000,
    // On every node whose subtree holds an align.
    kAnyChildAlignsMetaFlag = 0x8000,
    // On vector, quaternion and float-colour nodes.
    kVectorTypeMetaFlag = 0x200000,
};
