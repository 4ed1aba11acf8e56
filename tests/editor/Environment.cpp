#include "MainEditorFixture.h"

#include "support/ProductResources.h"

// Last: Xlib defines names that other headers use. Readies a bare virtual
// display for the windows some tests open.
#include "support/TestDisplay.h"

namespace EditorTest
{
namespace
{
std::unique_ptr<Corvane::test::TempFolder>& root()
{
    static std::unique_ptr<Corvane::test::TempFolder> folder;
    return folder;
}
} // namespace

void ProductFolders::SetUp()
{
    root() = std::make_unique<Corvane::test::TempFolder>();
    const std::error_code error = Corvane::test::installProductResources(root()->path, BRELANZA_RESOURCES);
    ASSERT_FALSE(error) << error.message();
}

void ProductFolders::TearDown()
{
    root().reset();
}

[[maybe_unused]] testing::Environment* const productFolders = testing::AddGlobalTestEnvironment(new ProductFolders);
} // namespace EditorTest
