#pragma once
// Transform-type bits of a scale, and of a world matrix (the OR along the
// chain). Stand-alone so that the graphics device can name them without the
// Transform class.

enum TransformType
{
    kNoScaleTransform = 1,
    kUniformScaleTransform = 2,
    kNonUniformScaleTransform = 4,
    kOddNegativeScaleTransform = 8,
};
