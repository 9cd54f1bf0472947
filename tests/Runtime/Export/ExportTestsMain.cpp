// The binding tests run over OrrexEngine.dll and their own fixture assembly.
#include "Runtime/Mono/MonoTestContext.h"

namespace
{
const bool g_Installed = (MonoTestContext::Install(ORREX_TEST_ASSEMBLY_DIR, {"OrrexBindingTests.dll"}), true);
}
