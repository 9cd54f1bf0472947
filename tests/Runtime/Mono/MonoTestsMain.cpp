// The assemblies of the scripting host's tests: index 1 is the host fixtures,
// index 2 an assembly that does not exist.
#include "Runtime/Mono/MonoTestContext.h"
#include "Support/TestPaths.h"

namespace
{
const bool g_Installed = (MonoTestContext::Install(TestPath(ORREX_TEST_ASSEMBLY_DIR), {"OrrexHostTests.dll", ""}), true);
}
