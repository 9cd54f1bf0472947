#pragma once
// Fixture bindings of OrrexTesting.GUIFixtures for the GUI tests: events
// queued into the GUI dispatch, and the native GUI state scripts cannot read.

void RegisterGUIFixtureBindings();
