#pragma once
// The scripting host's answers to what component adding, finding, cloning
// and destruction ask of scripts (Runtime/BaseClasses/ComponentScripting.h),
// over MonoScript and MonoBehaviour. Installed when the managed runtime
// starts and removed when it goes.

void InstallComponentScriptingHost();
void RemoveComponentScriptingHost();
