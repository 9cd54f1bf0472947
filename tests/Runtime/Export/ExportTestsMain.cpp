// The binding tests run over OrrexEngine.dll and their own fixture assembly.
#include "Runtime/Mono/MonoTestContext.h"
#include "Support/TestPaths.h"

namespace
{
const bool g_Installed = (MonoTestContext::Install(TestPath(ORREX_TEST_ASSEMBLY_DIR), {"OrrexBindingTests.dll"}), true);
}
