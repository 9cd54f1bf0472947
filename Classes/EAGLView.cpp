#include "Classes/EAGLView.h"

EAGLView::EAGLView(const CGRect& frame) : UIView(frame, std::unique_ptr<CALayer>(new EAGLLayer()))
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
}
