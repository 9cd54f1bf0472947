#pragma once
// The simulated push service. A registration with the application
// (UIApplication::RegisterForRemoteNotificationTypes) waits for an answer,
// which the scripted input's lines give (README): `push token HEX` hands the
// delegate the device token, `push error` and `push error "TEXT"` the
// failure; `push payload JSON` is a remote notification arriving. Main
// thread only.

#include "Platform/uikit/NSError.h"
#include "Platform/uikit/PropertyList.h"

#include <cstdint>
#include <string>
#include <vector>

// The error domain of a failed registration.
extern const char* const kPushServiceErrorDomain;

bool IsPushRegistrationPending();
// Answers the pending registration through the delegate (main run loop);
// false, with nothing sent, when none is pending.
bool AnswerPushRegistration(const std::vector<uint8_t>& deviceToken);
bool FailPushRegistration(const NSError& error);

// The service's reader: a payload is a JSON object (ReadPropertyListFromJSON),
// read into a dictionary. False with the reason for anything else.
bool ReadPushPayload(const std::string& json, PropertyListValue* payload, std::string* error);
// A remote notification arriving: its payload reaches the delegate through
// the main run loop.
void ReceivePushPayload(const PropertyListValue& payload);

// HEX as `push token` writes it: pairs of hexadecimal digits. False for
// anything else, or no digits.
bool ParsePushToken(const std::string& hex, std::vector<uint8_t>* token);
