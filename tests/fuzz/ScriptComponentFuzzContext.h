#pragma once
// The engine with the fixture scripts loaded, for the script-component fuzz
// target and its seed maker: a data folder whose "Managed" folder links
// OrrexEngine.dll and OrrexScriptFixtures.dll, the managed runtime, the
// engine on a recording device and a MonoManager with both assemblies.

#include "Runtime/Mono/MonoBehaviour.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ScriptComponentFuzz
{
// The fixture scripts fuzzed, one per stored field kind family; an input's
// first byte picks one of them.
extern const char* const kScriptClasses[];
extern const int kScriptClassCount;

// Starts everything once; false (with a line on stderr) when something is missing.
bool StartEngine();
// A fresh game object with the fixture script kScriptClasses[index] added.
MonoBehaviour* NewBehaviour(int index);
// Destroys the behaviour's game object with everything on it.
void DestroyBehaviour(MonoBehaviour& behaviour);

// The record's head: the Behaviour part, m_Script and m_Name, as written.
const size_t kHeadSize = 24;
std::vector<uint8_t> WriteRecord(MonoBehaviour& behaviour);
// Reads record into the behaviour; true when it took exactly its bytes.
bool ReadRecord(MonoBehaviour& behaviour, const std::vector<uint8_t>& record);
} // namespace ScriptComponentFuzz
