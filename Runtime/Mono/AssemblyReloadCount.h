#pragma once
// How many times script assemblies have been loaded in this process. A class
// or method pointer kept across frames is only good while this stays the
// same: a reload frees the old ones, and new ones may take their addresses.

unsigned GetAssemblyReloadCount();
