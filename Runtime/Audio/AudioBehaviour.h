#pragma once
// AudioBehaviour (class 180, abstract): the base of AudioSource and
// AudioListener. It adds no data; its subclasses join and leave the audio
// manager's lists.

#include "Runtime/GameCode/Behaviour.h"

class AudioBehaviour : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)

    AudioBehaviour(MemLabelId label, ObjectCreationMode mode);

protected:
    ~AudioBehaviour() override;
    void AddToManager() override = 0;
    void RemoveFromManager() override = 0;
};
