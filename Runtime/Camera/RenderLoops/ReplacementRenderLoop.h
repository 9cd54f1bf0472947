#pragma once
// Draws a camera's visible nodes with another shader than their materials':
// a tag name picks, for each object, the replacement subshader whose value
// for the tag equals the one the object's own shader gives; without a tag
// every object uses subshader 0. No lights, lightmaps or image effects take
// part, and nothing is batched. Main thread only.

#include "Runtime/Camera/Culler.h"

#include <string>

class Shader;

// The current camera's view; objects without a match are skipped silently.
void RenderWithReplacementShader(const VisibleNodes& nodes, Shader* replacement, const std::string& tag);
