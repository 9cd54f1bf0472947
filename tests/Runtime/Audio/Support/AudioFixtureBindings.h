#pragma once
// What the managed audio tests read natively, bound by the managed test
// runner as OrrexEngineAudioTests.AudioFixtures (tests/managed/engine-api/audio).

void RegisterAudioFixtureBindings();
