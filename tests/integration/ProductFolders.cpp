#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{
// Every instance of the process resolves its folders below one temporary root,
// set before the first instance, with the generated resources copied in the
// way the installation script places them.
class ProductFolders : public testing::Environment
{
public:
    void SetUp() override
    {
        root = std::make_unique<Corvane::test::TempFolder>();
        setenv("CORVANE_FOLDER_ROOT", root->path.c_str(), 1);
        const std::filesystem::path target =
            std::filesystem::path(root->path) / "data" / "Varrowen" / "Brelanza Tollan OD" / "Resources";
        std::filesystem::create_directories(target);
        std::error_code error;
        std::filesystem::copy(BRELANZA_RESOURCES, target, std::filesystem::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
    }
    void TearDown() override { root.reset(); }

private:
    std::unique_ptr<Corvane::test::TempFolder> root;
};

[[maybe_unused]] testing::Environment* const productFolders = testing::AddGlobalTestEnvironment(new ProductFolders);
} // namespace
