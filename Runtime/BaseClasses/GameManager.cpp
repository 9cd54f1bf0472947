/*
 * Supplies the defaults of the manager base classes: hooks that do nothing, queries that answer
 * false, and names taken from the class name. A derived manager overrides only the hooks it needs,
 * and the others can still be called on it.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"

IMPLEMENT_CLASS(GameManager)
IMPLEMENT_CLASS(GlobalGameManager)
IMPLEMENT_CLASS(LevelGameManager)

GameManager::GameManager(MemLabelId label, ObjectCreationMode mode) : Object(label, mode)
{
}

GameManager::~GameManager()
{
    // The scan does not stop at the first match, so a manager entered in several slots leaves them
    // all. Otherwise the table would keep a pointer to a destroyed object.
    for (int i = 0; i < kManagerCount; ++i)
        if (GetManagerFromTable(i) == this)
            SetManagerInTable(i, nullptr);
}

void GameManager::UpdateAfterScripts()
{
}

void GameManager::BeforeFixedSteps()
{
}

void GameManager::UpdateBeforeRendering()
{
}

void GameManager::FixedStep()
{
}

void GameManager::AfterFixedSteps()
{
}

void GameManager::LevelWorldDestroyed()
{
}

bool GameManager::ManagerQuery(int)
{
    return false;
}

void GameManager::ZeroTimeScaleStep()
{
}

void GameManager::PlayerQuitting()
{
}

void GameManager::NetworkUpdate()
{
}

bool GameManager::RaycastTest(const Ray&, float, uint32_t)
{
    return false;
}

GlobalGameManager::GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode)
{
}

GlobalGameManager::~GlobalGameManager()
{
}

const char* GlobalGameManager::GetName() const
{
    return GetClassName();
}

LevelGameManager::LevelGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode)
{
}

LevelGameManager::~LevelGameManager()
{
}

const char* LevelGameManager::GetName() const
{
    return GetClassName();
}
