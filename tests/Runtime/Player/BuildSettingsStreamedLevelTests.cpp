/*
 * A streamed level whose stream file was loaded explicitly is found by its plain name and is
 * chosen over an entry of the same name in the built level list.
 */
#include "EngineTestContext.h"

#include "Runtime/Settings/BuildSettings.h"
#include "Support/LogCapture.h"

namespace
{
class StreamedLevelTest : public EngineTest
{
};

TEST_F(StreamedLevelTest, AnExplicitlyLoadedStreamedLevelResolvesByNameBeforeTheLevelList)
{
    Build({FileJSON("forest-data", {ObjectJSON("TagManager", 1)})});
    BuildSettings* settings = static_cast<BuildSettings*>(
        Object::CreateByClassID(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
    settings->levels.push_back("Assets/Forest.level");
    settings->PostLoad(0);

    // Being in the level list is not enough: "Forest" counts as streamed only once its stream is
    // loaded.
    EXPECT_FALSE(settings->StreamedLevelExists("Forest"));
    ASSERT_TRUE(m_Persistent->LoadStreamFromFile("BuildPlayer-Forest", DataPath("forest-data")));
    EXPECT_TRUE(settings->StreamedLevelExists("Forest"));
    EXPECT_FALSE(settings->StreamedLevelExists("Desert"));

    std::string level, shared;
    // Starts at 7 so the later check proves the call wrote -1, not Forest's list position 0.
    int index = 7;
    LogCapture log;
    ASSERT_TRUE(settings->GetLevelAndAssetPaths("Forest", -1, &level, &shared, &index));
    EXPECT_EQ(level, "BuildPlayer-Forest");
    EXPECT_EQ(shared, "BuildPlayer-Forest.sharedAssets");
    EXPECT_EQ(index, -1);
    EXPECT_EQ(log.Count(), 0u);
}
} // namespace
