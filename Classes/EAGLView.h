#pragma once
// The GL view: the one view the engine draws into. Its layer is an EAGL
// layer, whose drawable backs the drawing surface's colour renderbuffer. It
// takes multiple and exclusive touches.

#include "Platform/gles/EAGLLayer.h"
#include "Platform/uikit/UIView.h"

class EAGLView : public UIView
{
public:
    explicit EAGLView(const CGRect& frame);

    EAGLLayer& GetEAGLLayer() { return static_cast<EAGLLayer&>(GetLayer()); }
};
