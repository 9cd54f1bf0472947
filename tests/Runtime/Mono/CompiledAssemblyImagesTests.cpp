#include "Runtime/Mono/CompiledAssemblyImages.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <mono/metadata/tokentype.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

fs::path EngineAssembly()
{
    return fs::path(AppendPathComponent(MonoTestContext::DataFolder(), "Managed")) / "OrrexEngine.dll";
}

// The ID read from the file is the one the runtime reads from the loaded
// image, which is what an image holds; anything else reads as no ID.
TEST(CompiledAssemblyImages, TheModuleVersionIDIsTheRuntimesOwn)
{
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    const std::string bytes = ReadBytes(EngineAssembly());
    const char* runtimes = mono_image_get_guid(MonoTestContext::Manager().GetEngineImage());
    ASSERT_NE(runtimes, nullptr);
    EXPECT_EQ(ReadModuleVersionID(bytes), runtimes);
    EXPECT_EQ(ReadModuleVersionID(""), "");
    EXPECT_EQ(ReadModuleVersionID("MZ not an assembly at all"), "");
    EXPECT_EQ(ReadModuleVersionID(bytes.substr(0, bytes.size() / 2)), "") << "cut in the middle";
}

// A bundle's own assemblies by whether an image made from them lies beside
// them; the linked ones are not the bundle's. An image is read as made from
// the assembly when it holds the assembly's ID.
TEST(CompiledAssemblyImages, ABundlesOwnAssembliesAreSortedByTheirImages)
{
    const std::string engine = ReadBytes(EngineAssembly());
    const std::string id = ReadModuleVersionID(engine);
    ASSERT_FALSE(id.empty());
    TemporaryFolder folder;
    WriteBytes(folder / "Linked.dll", engine);
    WriteBytes(folder / "Matching.dll", engine);
    WriteBytes(folder / "Matching.dll.so", "image of " + id);
    WriteBytes(folder / "Stale.dll", engine);
    WriteBytes(folder / "Stale.dll.so", "image of 00000000-0000-0000-0000-000000000000");
    WriteBytes(folder / "Bare.dll", engine);
    WriteBytes(folder / "Notes.txt", "not an assembly");

    SetLinkedAssemblies({"Linked.dll"});
    const BundleImages images = FindBundleImages(folder.Path());
    SetLinkedAssemblies({});
    EXPECT_EQ(images.withImage, std::vector<std::string>({"Matching.dll"}));
    EXPECT_EQ(images.withoutImage, std::vector<std::string>({"Bare.dll", "Stale.dll"}));
    EXPECT_TRUE(FindBundleImages(folder / "absent").withImage.empty());
}
// Mono 6.8's compiler leaves the engine assembly's last methods by token
// without code, one for every internal call but one: they must all be the
// padding's, the methods of the class generated inside MethodTablePadding
// (managed/engine-api/CMakeLists.txt).
TEST(CompiledAssemblyImages, TheEngineAssemblyEndsInMorePaddingThanItHasInternalCalls)
{
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    MonoImage* engine = MonoTestContext::Manager().GetEngineImage();
    const int rows = mono_image_get_table_rows(engine, MONO_TABLE_METHOD);
    int internalCalls = 0;
    int trailingPadding = 0;
    for (int row = 1; row <= rows; ++row)
    {
        MonoMethod* method = mono_get_method(engine, MONO_TOKEN_METHOD_DEF | uint32_t(row), nullptr);
        ASSERT_NE(method, nullptr) << row;
        uint32_t implementation = 0;
        mono_method_get_flags(method, &implementation);
        if ((implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) != 0)
            ++internalCalls;
        MonoClass* outer = mono_class_get_nesting_type(mono_method_get_class(method));
        const bool padding = outer != nullptr && std::string(mono_class_get_name(outer)) == "MethodTablePadding";
        trailingPadding = padding ? trailingPadding + 1 : 0;
    }
    EXPECT_GT(internalCalls, 2000);
    EXPECT_GE(trailingPadding, internalCalls) << "the methods after the last one of another class";
}
} // namespace
