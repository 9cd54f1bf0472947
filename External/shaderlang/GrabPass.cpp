/*
 * Forwards calls through one copied table of function pointers and tests each pointer separately,
 * so the table may be partly filled: a missing query reads as false and a missing action does
 * nothing.
 */
#include "External/shaderlang/GrabPass.h"

namespace ShaderLang
{
namespace
{
GrabPassServices g_Services;
}

void SetGrabPassServices(const GrabPassServices& services)
{
    g_Services = services;
}

bool AreRenderTexturesEnabled()
{
    return g_Services.renderTexturesEnabled != nullptr && g_Services.renderTexturesEnabled();
}

void GrabIntoTexture(FastPropertyName name)
{
    if (g_Services.grab != nullptr)
        g_Services.grab(name);
}

void ReleaseGrabTextures()
{
    if (g_Services.release != nullptr)
        g_Services.release();
}

void ForgetGrabTextures()
{
    if (g_Services.forget != nullptr)
        g_Services.forget();
}
} // namespace ShaderLang
