/*
 * Keeps a list of replaced values beside a borrowed sheet. Begin picks the sheet, the setters call
 * Remember to record the current value before they write the new one, and Restore walks the list
 * backwards to undo the writes and lets go of the sheet. The sheet is not owned, so it must stay
 * alive until Restore or the destructor has run. While no sheet is set, the setters and Restore do
 * nothing.
 */
#include "Runtime/Shaders/PropertySheetOverrides.h"

#include "Runtime/Shaders/PropertySheet.h"

#include <cstring>

void PropertySheetOverrides::Begin(ShaderLang::PropertySheet& sheet)
{
    if (m_Sheet == &sheet)
        return;
    // The saved values belong to the old sheet, so they must go back before the pointer changes.
    Restore();
    m_Sheet = &sheet;
}

void PropertySheetOverrides::Remember(FastPropertyName name, Kind kind)
{
    Saved saved;
    saved.name = name;
    saved.kind = kind;
    saved.existed = false;
    std::memset(saved.values, 0, sizeof(saved.values));
    switch (kind)
    {
    case kFloat:
    {
        auto it = m_Sheet->GetFloats().find(name);
        // Absence is recorded too: with existed false, Restore removes the name instead of writing
        // 0.
        if ((saved.existed = it != m_Sheet->GetFloats().end()))
            saved.values[0] = it->second;
        break;
    }
    case kVector:
    {
        auto it = m_Sheet->GetVectors().find(name);
        if ((saved.existed = it != m_Sheet->GetVectors().end()))
            std::memcpy(saved.values, &it->second.x, sizeof(float) * 4);
        break;
    }
    case kMatrix:
    {
        const Matrix4x4f* matrix = m_Sheet->GetMatrix(name);
        if ((saved.existed = matrix != nullptr))
            std::memcpy(saved.values, matrix->GetPtr(), sizeof(float) * 16);
        break;
    }
    }
    m_Saved.push_back(saved);
}

void PropertySheetOverrides::SetFloat(FastPropertyName name, float value)
{
    if (m_Sheet == nullptr)
        return;
    Remember(name, kFloat);
    m_Sheet->SetFloat(name, value);
}

void PropertySheetOverrides::SetVector(FastPropertyName name, const Vector4f& value)
{
    if (m_Sheet == nullptr)
        return;
    Remember(name, kVector);
    m_Sheet->SetVector(name, value);
}

void PropertySheetOverrides::SetMatrix(FastPropertyName name, const Matrix4x4f& value)
{
    if (m_Sheet == nullptr)
        return;
    Remember(name, kMatrix);
    m_Sheet->SetMatrix(name, value);
}

void PropertySheetOverrides::Restore()
{
    if (m_Sheet == nullptr)
        return;
    // A float at 1 that is set to 2 and then to 3 saves 1 and 2; going backwards writes 2, then 1,
    // where going forwards would end at 2. The test comes before the decrement, so an empty list
    // never enters the loop.
    for (size_t i = m_Saved.size(); i-- > 0;)
    {
        const Saved& saved = m_Saved[i];
        switch (saved.kind)
        {
        case kFloat:
            if (saved.existed)
                m_Sheet->SetFloat(saved.name, saved.values[0]);
            else
                m_Sheet->RemoveFloat(saved.name);
            break;
        case kVector:
            if (saved.existed)
                m_Sheet->SetVector(saved.name, saved.values[0], saved.values[1], saved.values[2], saved.values[3]);
            else
                m_Sheet->RemoveVector(saved.name);
            break;
        case kMatrix:
            if (saved.existed)
                m_Sheet->SetMatrix(saved.name, Matrix4x4f(saved.values));
            else
                m_Sheet->RemoveMatrix(saved.name);
            break;
        }
    }
    m_Saved.clear();
    m_Sheet = nullptr;
}
