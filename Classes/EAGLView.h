#pragma once
// The GL view: the one view the engine draws into. Its layer is an EAGL
// layer, whose drawable backs the drawing surface's colour renderbuffer. It
// takes multiple and exclusive touches, and hands every touch event to the
// touch table.

#include "Platform/gles/EAGLLayer.h"
#include "Platform/uikit/UIView.h"

class EAGLView : public UIView
{
public:
    explicit EAGLView(const CGRect& frame);

    EAGLLayer& GetEAGLLayer() { return static_cast<EAGLLayer&>(GetLayer()); }

    void TouchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
    bool TakesTouches() const override { return true; }
};
