#pragma once
// What to say when a script asset's class is not in its assembly: the
// assembly's class names nearest the one asked for, so that a mistyped
// m_ClassName points at the class meant. Any thread (another than the main
// one attaches to the runtime for the lookup); managed runtime running.

#include <string>

class MonoScript;

// "The class 'BoxDrp' is not in the assembly 'MyGame.dll'; the nearest
// class names there are 'BoxDrop' and 'Box'." (namespaced names in full);
// names the assembly as not loaded when the manager has no image of it.
std::string DescribeMissingScriptClass(const MonoScript& script);
