#pragma once
// Fixture bindings of OrrexTesting.SystemScreenFixtures: the system's own
// screens that are up and the controls a user taps on them, as the host
// lays them out, for tests that follow a player through them.

void RegisterSystemScreenFixtureBindings();
