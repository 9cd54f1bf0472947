// The persistent manager tests' process set-up: their fixture classes
// registered with the object model, once, before any test runs.
#include "Fixtures/LoadingFixtureClasses.h"

#include <gtest/gtest.h>

namespace
{
class LoadingEnvironment : public testing::Environment
{
public:
    void SetUp() override { InitializeLoadingFixtureClasses(); }
};

testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new LoadingEnvironment);
} // namespace
