#pragma once
// GameManager (class 9): base of the singleton managers, each reached through
// its slot of the ManagerTable. GlobalGameManager (6) bases the project-wide
// managers read from "mainData", LevelGameManager (3) the per-scene ones. All
// three are abstract and have no fields.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

#include <cstdint>

struct Ray;

class GameManager : public Object
{
public:
    DECLARE_OBJECT_CLASS(GameManager, Object)

    GameManager(MemLabelId label, ObjectCreationMode mode);

    // Frame hooks, called by the frame loop and the level switch on particular
    // managers; all do nothing by default.
    virtual void UpdateAfterScripts();
    virtual void BeforeFixedSteps();
    virtual void UpdateBeforeRendering();
    virtual void FixedStep();
    virtual void AfterFixedSteps();
    virtual void LevelWorldDestroyed();
    // Not called by the loop; answers false.
    virtual bool ManagerQuery(int query);
    virtual void ZeroTimeScaleStep();
    virtual void PlayerQuitting();
    virtual void NetworkUpdate();
    // Whether a ray (unit direction) hits anything on the layers of the
    // mask within the distance. Answered by the physics manager, so that
    // code below physics (lens flares) can ask; false here.
    virtual bool RaycastTest(const Ray& ray, float distance, uint32_t layerMask);

protected:
    // Empties every ManagerTable slot that holds this manager.
    ~GameManager() override;
};

class GlobalGameManager : public GameManager
{
public:
    DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager)

    GlobalGameManager(MemLabelId label, ObjectCreationMode mode);
    // The registered class name ("TimeManager" for the time manager).
    const char* GetName() const override;

protected:
    ~GlobalGameManager() override;
};

class LevelGameManager : public GameManager
{
public:
    DECLARE_OBJECT_CLASS(LevelGameManager, GameManager)

    LevelGameManager(MemLabelId label, ObjectCreationMode mode);
    const char* GetName() const override;

protected:
    ~LevelGameManager() override;
};
