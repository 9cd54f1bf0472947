#pragma once
// Registers the callbacks of every class in ClassTable.def (real classes
// through their RegisterClass_<Name>, placeholder rows through stand-ins) after
// setting the class count. Start-up, main thread, before
// Object::FinalizeClassRegistry. Lives in orrex_ClassRegistry, which links
// every library that the table names.

void RegisterAllClasses();
