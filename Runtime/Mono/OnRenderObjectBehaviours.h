#pragma once
// The script behaviours whose script has OnRenderObject, linked in while
// they are in their managers and a render manager exists. The render manager
// (Runtime/Camera, which builds on the scripting host) calls them after each
// camera's scene and empties the list when it goes. Main thread.

#include "Runtime/Core/Utilities/LinkedList.h"

class MonoBehaviour;
typedef List<MonoBehaviour> RenderObjectCallbackList;

RenderObjectCallbackList& GetOnRenderObjectBehaviours();
