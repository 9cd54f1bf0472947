#pragma once
// The managed runtime's embedding interface.

#include "Runtime/Mono/MonoTypes.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>

// Exported by libmono-2.0 (MONO_API in its sources) but missing from the
// installed headers.
extern "C" uint32_t mono_parse_default_optimizations(const char* p);
extern "C" void mono_set_defaults(int verbose_level, uint32_t opts);
