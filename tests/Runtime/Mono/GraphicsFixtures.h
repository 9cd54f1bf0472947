#pragma once
// Fixture bindings of OrrexTesting.GraphicsFixtures for the graphics tests:
// what the recording device received, and native state scripts cannot read.

void RegisterGraphicsFixtureBindings();
