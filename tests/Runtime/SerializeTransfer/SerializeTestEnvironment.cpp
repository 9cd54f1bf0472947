// The serialization tests' process set-up: the fixture classes registered
// with the object model, once, before any test runs.
#include "tests/Runtime/Serialize/Fixtures/SerializeFixtureClasses.h"

#include <gtest/gtest.h>

namespace
{
class SerializeEnvironment : public testing::Environment
{
public:
    void SetUp() override { InitializeSerializeFixtureClasses(); }
};

testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new SerializeEnvironment);
} // namespace
