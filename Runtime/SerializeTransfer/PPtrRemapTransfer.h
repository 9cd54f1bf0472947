#pragma once
// The persistent-pointer remap transfer kind: hands every persistent pointer
// a class transfers to a GenerateIDFunctor, with the meta flags of the
// fields around it; plain data is skipped. Private to one thread.

#include "Runtime/SerializeTransfer/ResourceImage.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class GenerateIDFunctor
{
public:
    // The ID to store for instanceID; metaFlags are those of the pointer and
    // every field around it.
    virtual int RemapID(int instanceID, int metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};

class PPtrRemapTransfer
{
public:
    // storeResults: write the returned IDs back into the pointers.
    PPtrRemapTransfer(GenerateIDFunctor* functor, int options, bool storeResults);

    // The new current flags are the old ones ORed with flags.
    void PushMetaFlag(int flags);
    void PopMetaFlag();
    int GetMetaFlags() const { return m_CurrentMetaFlags; }
    // The returned IDs are written back into the pointers.
    bool StoresResults() const { return m_StoreResults; }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0);

    void SetVersion(int) {}
    void Align() {}
    void TransferTypeless(uint32_t*, const char*, int = 0) {}
    void TransferTypelessData(uint32_t, const void*) {}
    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    int GetFlags() const { return m_Options; }
    void SetActiveResourceImage(ResourceImageGroup) {}

private:
    template<class T>
    static constexpr bool HoldsNoPointers()
    {
        return TransferTraits<T>::kCategory == TransferCategory::Basic ||
               TransferTraits<T>::kCategory == TransferCategory::String;
    }

    GenerateIDFunctor* m_Functor;
    dynamic_array<int> m_MetaFlags;
    int m_CurrentMetaFlags;
    int m_Options;
    bool m_StoreResults;
};

template<class T>
void PPtrRemapTransfer::Transfer(T& data, const char*, int metaFlags)
{
    typedef TransferTraits<T> Traits;
    if constexpr (HoldsNoPointers<T>())
    {
        (void)data;
        (void)metaFlags;
    }
    else
    {
        if (metaFlags != 0)
            PushMetaFlag(metaFlags);
        if constexpr (Traits::kCategory == TransferCategory::PPtr)
        {
            int remapped = m_Functor->RemapID(data.GetInstanceID(), m_CurrentMetaFlags);
            if (m_StoreResults)
                data.SetInstanceID(remapped);
        }
        else if constexpr (Traits::kCategory == TransferCategory::Vector)
        {
            if constexpr (!HoldsNoPointers<typename Traits::Element>())
            {
                for (auto& element : data)
                    Transfer(element, "data");
            }
        }
        else if constexpr (Traits::kCategory == TransferCategory::Map)
        {
            // Keys cannot change in place: the functor sees a copy of each
            // entry and what it returns is dropped.
            for (const auto& stored : data)
            {
                typename Traits::Entry entry(stored);
                Transfer(entry, "data");
            }
        }
        else if constexpr (Traits::kCategory == TransferCategory::Set)
        {
            for (const auto& stored : data)
            {
                typename Traits::Element element(stored);
                Transfer(element, "data");
            }
        }
        else if constexpr (Traits::kCategory == TransferCategory::Pair)
        {
            Transfer(data.first, "first");
            Transfer(data.second, "second");
        }
        else
        {
            data.Transfer(*this);
        }
        if (metaFlags != 0)
            PopMetaFlag();
    }
}
