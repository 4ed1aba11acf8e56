#include "MainEditorFixture.h"

#include <filesystem>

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
    setenv("CORVANE_FOLDER_ROOT", root()->path.c_str(), 1);
    const std::filesystem::path target =
        std::filesystem::path(root()->path) / "data" / "Varrowen" / "Brelanza Tollan OD" / "Resources";
    std::filesystem::create_directories(target);
    std::error_code error;
    std::filesystem::copy(BRELANZA_RESOURCES, target, std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
}

void ProductFolders::TearDown()
{
    root().reset();
}

[[maybe_unused]] testing::Environment* const productFolders = testing::AddGlobalTestEnvironment(new ProductFolders);
} // namespace EditorTest
