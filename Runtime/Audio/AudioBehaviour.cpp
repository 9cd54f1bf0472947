/*
 * Registers the abstract audio behaviour class and defines its otherwise empty constructor and
 * destructor.
 */
#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

IMPLEMENT_CLASS(AudioBehaviour)

AudioBehaviour::AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

AudioBehaviour::~AudioBehaviour() {}
