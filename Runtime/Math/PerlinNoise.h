#pragma once
// Ken Perlin's improved noise (2002) on the z = 0 plane, mirrored about both
// axes: the signs of x and y are dropped first. Detail meshes, tree bending
// and the scripts' noise use the normalised form.

// Within about -0.9..0.9; 0 at every integer point. Non-finite input gives NaN.
float PerlinNoise(float x, float y);
// (PerlinNoise + 0.69) / 1.483: mostly 0..1, 0.4653 at integer points.
float PerlinNoiseNormalized(float x, float y);
// PerlinNoiseNormalized of count points, the same bits: four at a time with
// SSE2 where each step is the same IEEE operation.
void PerlinNoiseNormalized(const float* x, const float* y, int count, float* out);
