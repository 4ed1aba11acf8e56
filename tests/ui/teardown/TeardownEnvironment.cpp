#include "support/GeneratedResources.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Every test of this binary reads the build's generated archives, so the
// owners it tears down are pictured with the product's artwork.
class TeardownEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        root = std::make_unique<Corvane::test::TempFolder>();
        ASSERT_TRUE(Corvane::test::useGeneratedResources(*root, BRELANZA_GENERATED_RESOURCES_DIR));
    }
    void TearDown() override { root.reset(); }

private:
    std::unique_ptr<Corvane::test::TempFolder> root;
};

const auto* const environment = testing::AddGlobalTestEnvironment(new TeardownEnvironment);
} // namespace
