/*
 * Answers the engine's object lookups out of a description: LoadObject asks m_Describe what an
 * instance ID stands for and creates an object of that class under the ID. Installed makes the
 * table the object store and hooks the log for as long as it lives. A refused lookup and a logged
 * error both end in m_Error, where the first one stays until TakeError collects it.
 */
#include "ScriptReferenceTargets.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Core/Utilities/LogAssert.h"

ScriptReferenceTargets::ScriptReferenceTargets(Describe describe) : m_Describe(std::move(describe))
{
}

// Nested Installed objects must end in reverse order, as each puts back the store it found.
ScriptReferenceTargets::Installed::Installed(ScriptReferenceTargets& targets)
    : m_Targets(targets), m_Previous(GetPersistentObjectStore())
{
    SetPersistentObjectStore(&targets);
    AddLogListener(&ScriptReferenceTargets::Listen, &targets);
}

ScriptReferenceTargets::Installed::~Installed()
{
    RemoveLogListener(&ScriptReferenceTargets::Listen, &m_Targets);
    SetPersistentObjectStore(m_Previous);
}

void ScriptReferenceTargets::Listen(const LogEntry& entry, void* targets)
{
    const LogType type = LogTypeFromMode(entry.mode);
    std::string& error = static_cast<ScriptReferenceTargets*>(targets)->m_Error;
    if ((type == LogType_Error || type == LogType_Assert || type == LogType_Exception) && error.empty())
        error = entry.message;
}

ScriptReferenceTargets::~ScriptReferenceTargets()
{
    // Script instances go before the objects they point at.
    for (auto it = m_StandIns.rbegin(); it != m_StandIns.rend(); ++it)
        Object::DestroyLocked(*it);
}

Object* ScriptReferenceTargets::LoadObject(int instanceID)
{
    std::string className;
    int scriptInstanceID = 0;
    std::string reason;
    if (!m_Describe(instanceID, &className, &scriptInstanceID, &reason))
    {
        if (m_Error.empty())
            m_Error = reason;
        return nullptr;
    }
    // An unknown name gives a negative class ID; it and a failed creation share the error below.
    const int classID = Object::GetClassIDByName(className.c_str());
    Object* object = classID < 0 ? nullptr : Object::CreateByClassID(classID, instanceID, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
    {
        if (m_Error.empty())
            m_Error = "a reference names an object of class \"" + className + "\", which cannot be created";
        return nullptr;
    }
    object->Reset();
    m_StandIns.push_back(object);
    if (scriptInstanceID != 0 && object->IsDerivedFrom(ClassID::MonoBehaviour))
        static_cast<MonoBehaviour*>(object)->SetScript(PPtr<MonoScript>(scriptInstanceID));
    return object;
}

Object* ScriptReferenceTargets::LoadObjectThreaded(int instanceID)
{
    return LoadObject(instanceID);
}

bool ScriptReferenceTargets::IsObjectAvailable(int instanceID)
{
    // Only the yes or no counts here: nothing is created and the reason is dropped, so asking
    // leaves m_Error as it was.
    std::string className;
    int scriptInstanceID = 0;
    std::string reason;
    return m_Describe(instanceID, &className, &scriptInstanceID, &reason);
}

std::string ScriptReferenceTargets::TakeError()
{
    std::string error;
    error.swap(m_Error);
    return error;
}
