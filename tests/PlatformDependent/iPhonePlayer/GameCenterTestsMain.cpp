// The Game Center tests run over OrrexEngine.dll and the fixture assembly
// that records what reaches the managed Game Center classes.
#include "Runtime/Mono/MonoTestContext.h"
#include "Support/TestPaths.h"

namespace
{
const bool g_Installed = (MonoTestContext::Install(TestPath(ORREX_TEST_ASSEMBLY_DIR), {"OrrexGameCenterFixtures.dll"}), true);
}
