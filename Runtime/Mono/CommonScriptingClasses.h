#pragma once
// The managed classes and methods the engine uses on per-frame paths, looked
// up by name once after the assemblies load so that no call looks a name up.
// 96 pointer-sized entries in a fixed order; a missing entry is null and is
// never called (a call through it does nothing, a derivation test against it
// is false).

#include "Runtime/Mono/MonoTypes.h"

struct CommonScriptingClasses
{
    MonoClass* monoBehaviour;
    MonoClass* component;
    MonoClass* scriptableObject;
    MonoClass* vector2;
    MonoClass* vector3;
    MonoClass* vector4;
    MonoClass* rect;
    MonoClass* quaternion;
    MonoClass* matrix4x4;
    MonoClass* bounds;
    MonoClass* resolution;
    MonoClass* particle;
    MonoClass* color;
    MonoClass* color32;
    MonoClass* raycastHit;
    MonoClass* animationState;
    MonoClass* collider;
    MonoClass* camera;
    MonoClass* renderTexture;
    MonoClass* layerMask;
    MonoClass* serializeField;
    MonoClass* enumBase;
    MonoClass* iEnumerator;
    MonoClass* uInt16;
    MonoClass* uInt32;
    MonoClass* int16;
    MonoClass* int32;
    MonoClass* byteClass;
    MonoClass* string;
    MonoClass* single;
    MonoClass* doubleClass;
    MonoClass* waitForSeconds;
    MonoClass* waitForFixedUpdate;
    MonoClass* waitForEndOfFrame;
    MonoClass* assetBundleCreateRequest;
    MonoClass* www;
    void* unused36;
    MonoClass* mesh;
    MonoClass* coroutine;
    MonoClass* collision;
    MonoClass* contactPoint;
    MonoClass* controllerColliderHit;
    MonoClass* event;
    MonoClass* object;
    MonoClass* hideInInspector;
    MonoClass* serializePrivateVariables;
    MonoClass* rpc;
    MonoClass* hostData;
    MonoClass* bitStream;
    MonoClass* networkPlayer;
    MonoClass* networkViewID;
    MonoClass* networkMessageInfo;
    MonoClass* guiStyle;
    MonoClass* animationCurve;
    MonoClass* keyframe;
    MonoClass* boneWeight;
    MonoMethod* invokeMember;
    MonoMethod* invokeStatic;
    MonoMethod* getRequiredComponents;
    MonoMethod* checkIsEditorScript;
    MonoMethod* extractStackTrace;
    MonoMethod* extractStringFromExceptionInternal;
    MonoMethod* postprocessStacktrace;
    MonoMethod* callLogCallback;
    MonoMethod* cullAllTerrains;
    MonoMethod* cullAllTerrainsShadowCaster;
    MonoClass* detailPrototype;
    MonoClass* treePrototype;
    MonoClass* treeInstance;
    MonoClass* splatPrototype;
    MonoClass* animationEvent;
    MonoClass* assetBundleRequest;
    MonoClass* asyncOperation;
    MonoClass* cacheIndex;
    MonoClass* cachedFile;
    MonoClass* idList;
    MonoClass* eventSecond;
    MonoClass* imageEffectOpaque;
    MonoClass* imageEffectTransformsToLDR;
    MonoMethod* setBeginGUIArguments;
    MonoMethod* beginGUI;
    MonoMethod* endGUI;
    MonoMethod* beginTabControlSearch;
    MonoMethod* endTabControlSearch;
    MonoMethod* internalGetKeyboardControl;
    MonoMethod* internalSetKeyboardControl;
    MonoMethod* beginWindows;
    MonoMethod* endWindows;
    MonoMethod* clearCachedLayouts;
    MonoClass* singleArray;
    MonoClass* gameCenterPlatform;
    MonoClass* gcScoreData;
    MonoClass* gcAchievementData;
    MonoClass* gcAchievementDescriptionData;
    MonoClass* gcUserProfileData;
    MonoMethod* endGUIFromException;
    MonoMethod* dispatchMouseEvents;
};

const int kCommonScriptingClassCount = 97;
static_assert(sizeof(CommonScriptingClasses) == kCommonScriptingClassCount * sizeof(void*),
              "the common-class record has 97 pointer-sized entries");

class MonoManager;

// Looks every entry up in the loaded assemblies of the manager, in record
// order; entries missing without being optional are logged.
void FillCommonScriptingClasses(MonoManager& manager, CommonScriptingClasses& classes);
