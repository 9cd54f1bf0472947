#pragma once
// Fixture bindings of OrrexTesting.TerrainFixtures for the terrain tests:
// what a tree renderer's last render used and which terrain collider a
// heightmap lists first, which scripts cannot read.

void RegisterTerrainFixtureBindings();
