#pragma once
// What to say when a script asset's class is not in its assembly: the
// assembly's class names nearest the one asked for, so that a mistyped
// m_ClassName points at the class meant. Any thread; the names are read from
// the assembly's type table, so no type is resolved (a type that needs an
// assembly the bundle lacks would end the runtime).

#include <string>

class MonoScript;

// "The class 'BoxDrp' is not in the assembly 'MyGame.dll'; the nearest
// class names there are 'BoxDrop' and 'Box'." (namespaced names in full);
// names the assembly as not loaded when the manager has no image of it.
std::string DescribeMissingScriptClass(const MonoScript& script);
