#pragma once
// Fixture bindings of OrrexTesting.LightingFixtures for the lighting tests:
// the device's fog state, the flare and halo records of lights and lens
// flares, line renderer state, the LOD bias and pending screen requests,
// which scripts cannot read.

void RegisterLightingFixtureBindings();
