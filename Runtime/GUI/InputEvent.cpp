/*
 * Gives input events value semantics: a copied or assigned event owns its own command-name string,
 * so destroying one leaves the other's name intact. Names are allocated and freed through one pair
 * of functions under the same memory label.
 */
#include "Runtime/GUI/InputEvent.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstring>

char* CopyCommandName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The extra byte is the terminator, so an empty name becomes a one-byte string and stays
    // distinct from null.
    const size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(ORREX_MALLOC(kMemDefault, size));
    std::memcpy(copy, name, size);
    return copy;
}

void FreeCommandName(char* name)
{
    if (name != nullptr)
        ORREX_FREE(kMemDefault, name);
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount),
      character(other.character), keyCode(other.keyCode), commandName(CopyCommandName(other.commandName))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    SetCommandName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    FreeCommandName(commandName);
}

void InputEvent::SetCommandName(const char* name)
{
    // Copied before the old string is freed, since name may point into this event's own
    // commandName.
    char* copy = CopyCommandName(name);
    FreeCommandName(commandName);
    commandName = copy;
}
