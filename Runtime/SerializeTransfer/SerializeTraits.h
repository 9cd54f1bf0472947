#pragma once
// How each C++ type is transferred: its kind (basic value, string, array,
// map, set, pair, persistent pointer, or a compound with its own Transfer
// member) and its type-tree name. Every transfer kind dispatches on these,
// so a type is classified once for all of them.

#include "Runtime/SerializeTransfer/TransferFlags.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

template<class T>
class dynamic_array;
template<class T>
class PPtr;

enum class TransferCategory
{
    Basic,
    String,
    Vector,
    Map,
    Set,
    Pair,
    PPtr,
    Compound,
};

// Compound: any type with `template<class TF> void Transfer(TF&)` and a
// static GetTypeString().
template<class T>
struct TransferTraits
{
    static constexpr TransferCategory kCategory = TransferCategory::Compound;
};

#define ORREX_BASIC_TRANSFER_TYPE(Type, Name)                                 \
    template<>                                                                \
    struct TransferTraits<Type>                                               \
    {                                                                         \
        static constexpr TransferCategory kCategory = TransferCategory::Basic; \
        static const char* TypeName() { return Name; }                        \
    };

// A signed 32-bit field stored under the type name "SInt32" (a plain int is "int").
enum class SInt32 : int32_t
{
};

ORREX_BASIC_TRANSFER_TYPE(float, "float")
ORREX_BASIC_TRANSFER_TYPE(double, "double")
ORREX_BASIC_TRANSFER_TYPE(int, "int")
ORREX_BASIC_TRANSFER_TYPE(SInt32, "SInt32")
ORREX_BASIC_TRANSFER_TYPE(unsigned int, "UInt32")
ORREX_BASIC_TRANSFER_TYPE(short, "SInt16")
ORREX_BASIC_TRANSFER_TYPE(unsigned short, "UInt16")
ORREX_BASIC_TRANSFER_TYPE(unsigned long, "UInt64")
ORREX_BASIC_TRANSFER_TYPE(unsigned long long, "UInt64")
ORREX_BASIC_TRANSFER_TYPE(bool, "bool")
ORREX_BASIC_TRANSFER_TYPE(unsigned char, "UInt8")
ORREX_BASIC_TRANSFER_TYPE(char, "char")

#undef ORREX_BASIC_TRANSFER_TYPE

template<class Traits, class Allocator>
struct TransferTraits<std::basic_string<char, Traits, Allocator>>
{
    static constexpr TransferCategory kCategory = TransferCategory::String;
};

template<class T, class Allocator>
struct TransferTraits<std::vector<T, Allocator>>
{
    static_assert(!std::is_same<T, bool>::value, "vector<bool> has no addressable elements to transfer");
    static constexpr TransferCategory kCategory = TransferCategory::Vector;
    typedef T Element;
    static constexpr bool kIsDynamicArray = false;
};

template<class T>
struct TransferTraits<dynamic_array<T>>
{
    static constexpr TransferCategory kCategory = TransferCategory::Vector;
    typedef T Element;
    static constexpr bool kIsDynamicArray = true;
};

template<class K, class V, class Less, class Allocator>
struct TransferTraits<std::map<K, V, Less, Allocator>>
{
    static constexpr TransferCategory kCategory = TransferCategory::Map;
    typedef std::pair<K, V> Entry;
};

template<class K, class V, class Less, class Allocator>
struct TransferTraits<std::multimap<K, V, Less, Allocator>>
{
    static constexpr TransferCategory kCategory = TransferCategory::Map;
    typedef std::pair<K, V> Entry;
};

template<class T, class Less, class Allocator>
struct TransferTraits<std::set<T, Less, Allocator>>
{
    static constexpr TransferCategory kCategory = TransferCategory::Set;
    typedef T Element;
};

template<class A, class B>
struct TransferTraits<std::pair<A, B>>
{
    static constexpr TransferCategory kCategory = TransferCategory::Pair;
};

template<class T>
struct TransferTraits<PPtr<T>>
{
    static constexpr TransferCategory kCategory = TransferCategory::PPtr;
    typedef T Target;
};

template<class T>
constexpr bool IsBasicTransferType()
{
    return TransferTraits<T>::kCategory == TransferCategory::Basic;
}

// A compound whose stored bytes are exactly its little-endian memory (plain
// floats or integers, no padding) specializes this, so that arrays of it
// move as one block.
template<class T>
struct TransferRawCopy
{
    static constexpr bool value = false;
};

// Basic elements other than bool are read and written as one run of bytes;
// a bool byte must be checked one by one.
template<class T>
constexpr bool IsRawCopyTransferType()
{
    return (IsBasicTransferType<T>() && !std::is_same<T, bool>::value) || TransferRawCopy<T>::value;
}

// Meta flags the type-tree transfer adds to a compound's own node and to each
// of its direct children.
template<class T>
struct TransferNodeMetaFlags
{
    static constexpr int kNode = 0;
    static constexpr int kChildren = 0;
};

struct Vector2f;
struct Vector3f;
struct Vector4f;
struct Quaternionf;
struct ColorRGBAf;
struct ColorRGBA32;

// Their stored bytes are their floats in order: a single value is read as
// one copy, an array as one block.
template<> struct TransferRawCopy<Vector2f> : std::true_type {};
template<> struct TransferRawCopy<Vector3f> : std::true_type {};
template<> struct TransferRawCopy<Vector4f> : std::true_type {};
template<> struct TransferRawCopy<Quaternionf> : std::true_type {};
template<> struct TransferRawCopy<ColorRGBAf> : std::true_type {};

struct VectorNodeMetaFlags
{
    static constexpr int kNode = kVectorTypeMetaFlag;
    static constexpr int kChildren = 0;
};

template<>
struct TransferNodeMetaFlags<Vector2f> : VectorNodeMetaFlags
{
};
template<>
struct TransferNodeMetaFlags<Vector3f> : VectorNodeMetaFlags
{
};
template<>
struct TransferNodeMetaFlags<Vector4f> : VectorNodeMetaFlags
{
};
template<>
struct TransferNodeMetaFlags<Quaternionf> : VectorNodeMetaFlags
{
};
// Both colours mark their channels; only the float one is a vector node.
template<>
struct TransferNodeMetaFlags<ColorRGBAf>
{
    static constexpr int kNode = kVectorTypeMetaFlag;
    static constexpr int kChildren = kCompoundChildMetaFlag;
};
template<>
struct TransferNodeMetaFlags<ColorRGBA32>
{
    static constexpr int kNode = 0;
    static constexpr int kChildren = kCompoundChildMetaFlag;
};
