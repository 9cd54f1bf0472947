#pragma once
// The modules that tint, scale and spin particles over their life or by
// their speed, and the texture sheet. Colour, size and the sheet work on the
// renderer's per-draw copies and never change the particles; rotation runs
// in the step and sets the step's angular speed.

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Vector2.h"

#include <algorithm>
#include <cmath>

// The curve time of a speed: range.x maps to 0, range.y to 1, clamped.
float SpeedToCurveTime(const ParticleArrays& particles, size_t i, const Vector2f& range);

// "curve" alone: SizeModule, RotationModule.
template<class Derived>
class CurveModule : public ParticleSystemModule
{
public:
    CurveModule() : ParticleSystemModule(false) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }
    MinMaxCurve curve;
};

// "curve" and the speed "range" mapped to curve time 0..1.
template<class Derived>
class CurveBySpeedModule : public ParticleSystemModule
{
public:
    CurveBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
    MinMaxCurve curve;
    Vector2f range;
};

class SizeModule : public CurveModule<SizeModule>
{
public:
    PARTICLE_MODULE_NAME(SizeModule)
    bool IsTimeDriven() const override { return true; }
    // Sizes times the curve over life, never below 0.
    void Apply(const ParticleArrays& particles, float* sizes) const;
};

class RotationModule : public CurveModule<RotationModule>
{
public:
    PARTICLE_MODULE_NAME(RotationModule)
    bool IsTimeDriven() const override { return curve.hasPolynomialForm; }
    void Update(ParticleArrays& particles, size_t first, size_t end) const;
};

class SizeBySpeedModule : public CurveBySpeedModule<SizeBySpeedModule>
{
public:
    PARTICLE_MODULE_NAME(SizeBySpeedModule)
    bool IsTimeDriven() const override { return true; }
    // The range keeps a width of at least 0.001 below its top.
    void CheckConsistency() override { range.x = std::min(range.x, range.y - 0.001f); }
    void Apply(const ParticleArrays& particles, float* sizes) const;
};

class RotationBySpeedModule : public CurveBySpeedModule<RotationBySpeedModule>
{
public:
    PARTICLE_MODULE_NAME(RotationBySpeedModule)
    // The range keeps a width of at least 0.001 above its bottom.
    void CheckConsistency() override { range.y = std::max(range.y, range.x + 0.001f); }
    void Update(ParticleArrays& particles, size_t first, size_t end) const;
};

class ColorModule : public ParticleSystemModule
{
public:
    PARTICLE_MODULE_NAME(ColorModule)
    ColorModule() : ParticleSystemModule(false) {}
    bool IsTimeDriven() const override { return true; }
    void Apply(const ParticleArrays& particles, ColorRGBA32* colors) const;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
    }
    MinMaxGradient gradient;
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    PARTICLE_MODULE_NAME(ColorBySpeedModule)
    ColorBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}
    bool IsTimeDriven() const override { return true; }
    void CheckConsistency() override { range.x = std::min(range.x, range.y - 0.001f); }
    void Apply(const ParticleArrays& particles, ColorRGBA32* colors) const;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range");
    }
    MinMaxGradient gradient;
    Vector2f range;
};

// The texture sheet: tilesX x tilesY frames, over the whole sheet or along
// one row.
class UVModule : public ParticleSystemModule
{
public:
    PARTICLE_MODULE_NAME(UVModule)
    UVModule()
        : ParticleSystemModule(false), tilesX(1), tilesY(1), animationType(0), rowIndex(0), cycles(1.0f),
          randomRow(true)
    {
    }
    // The renderer divides by the tile counts, so they are at least 1 once
    // loaded; the other values are limited to what the sheet can show.
    void CheckConsistency() override
    {
        animationType = animationType < 0 ? 0 : (animationType > 1 ? 1 : animationType);
        tilesX = tilesX < 1 ? 1 : tilesX;
        tilesY = tilesY < 1 ? 1 : tilesY;
        const float whole = std::trunc(cycles);
        cycles = whole >= 1.0f ? whole : 1.0f;
        rowIndex = rowIndex < 0 ? 0 : (rowIndex > tilesY - 1 ? tilesY - 1 : rowIndex);
        frameOverTime.scalar = std::min(std::max(frameOverTime.scalar, 0.0f), 1.0f);
        frameOverTime.BuildPolynomials();
    }
    // One sheet position in [0, 1) per particle.
    void Apply(const ParticleArrays& particles, float* positions) const;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }
    MinMaxCurve frameOverTime;
    int32_t tilesX;
    int32_t tilesY;
    int32_t animationType;
    int32_t rowIndex;
    float cycles;
    bool randomRow;
};
