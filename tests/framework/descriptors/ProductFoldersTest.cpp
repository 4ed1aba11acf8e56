/*
 * Checks the product's fixed identity and the places where its folders and files resolve. A global
 * test environment points the folder root at a scratch directory before a test body runs, so the
 * expected paths are built below that directory and the user's real folders stay out of it. The
 * last test uses a plain descriptor to show when a chosen banks folder replaces the default one.
 */
#include "framework/descriptors/PluginProperties.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace Corvane;

namespace
{
// Every special folder of this test binary lies below one scratch root, set before
// the first folder is resolved (the folders are built once per process).
class FolderRootEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        root = std::make_unique<Corvane::test::TempFolder>();
        // The final 1 overwrites a value inherited from the shell, which would otherwise send the
        // paths elsewhere.
        setenv("CORVANE_FOLDER_ROOT", root->path.c_str(), 1);
    }

    // Lets go of the scratch folder once the tests have run instead of leaving it to static
    // destruction.
    void TearDown() override { root.reset(); }

    // Static so that the path helper can reach it without the environment object. It is null until
    // SetUp has run.
    static std::unique_ptr<Corvane::test::TempFolder> root;
};

std::unique_ptr<Corvane::test::TempFolder> FolderRootEnvironment::root;

// Initialising this variable registers the environment before main starts the tests. GoogleTest
// takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] testing::Environment* const folderRoot = testing::AddGlobalTestEnvironment(new FolderRootEnvironment);

std::string pathOf(const File& file)
{
    return file.getFullPathName().toStdString();
}

// Dereferences the scratch root, so it may be called from test bodies but not from static
// initialisers.
std::string under(const char* relative)
{
    return FolderRootEnvironment::root->path + "/" + relative;
}
} // namespace

TEST(PluginProperties, Identity)
{
    const PluginProperties& p = PluginProperties::getInstance();
    EXPECT_EQ(&p, &PluginProperties::getInstance());
    // The four characters are packed with the first in the highest byte, giving 0x544C4F44.
    EXPECT_EQ(p.getCode(), ('T' << 24) | ('L' << 16) | ('O' << 8) | 'D');
    EXPECT_EQ(p.getName(), String("Brelanza Tollan OD"));
    EXPECT_EQ(p.getDisplayName(), String("Brelanza Tollan OD"));
    // Unlike the display name, the short name is set apart from the name, so no fallback is at
    // work here.
    EXPECT_EQ(p.getShortName(), String("TollanOD"));
    EXPECT_EQ(p.getCompany(), String("Varrowen"));
    EXPECT_EQ(p.getVersionNumber(), 1000);
    EXPECT_EQ(p.getVersionString(0), String("1.0.0"));
    EXPECT_EQ(p.getVersionString(1), String("1.0.0.0"));
    EXPECT_EQ(p.getFullName(), String("Brelanza Tollan OD v1.0.0 x86_64"));
    EXPECT_EQ(p.getBundleIdentifier(), String("com.varrowen.brelanzatollanod"));
    EXPECT_EQ(p.getReleaseVersion(), String("1.0.0"));
    EXPECT_EQ(p.getBuildNumber(), String("1"));
    EXPECT_EQ(p.getNumParameters(), 992);
    EXPECT_EQ(p.getNumInputChannels(), 2);
    EXPECT_EQ(p.getNumOutputChannels(), 2);
}

TEST(PluginProperties, FoldersAndFiles)
{
    EXPECT_EQ(pathOf(PluginProperties::getInstance().getProgramBanksFolder()),
              under("documents/Varrowen/Brelanza Tollan OD/Presets"));
    EXPECT_EQ(pathOf(PluginProperties::getModelSettingsFolder()), under("documents/Varrowen/Brelanza Tollan OD/Settings/Models"));
    EXPECT_EQ(pathOf(PluginProperties::getBlockPresetsFolder()), under("documents/Varrowen/Brelanza Tollan OD/Settings/Blocks"));
    EXPECT_EQ(pathOf(PluginProperties::getCabinetsFolder()), under("data/Varrowen/Brelanza Tollan OD/Resources/Cabinet"));
    EXPECT_EQ(pathOf(PluginProperties::getResourceArchiveFolder()), under("data/Varrowen/Brelanza Tollan OD/Resources"));
    EXPECT_EQ(pathOf(PluginProperties::getResourceArchiveFile()), under("data/Varrowen/Brelanza Tollan OD/Resources/Brelanza Tollan OD.rsc"));
    EXPECT_EQ(pathOf(PluginProperties::getGlobalMidiBindingsFile()),
              under("documents/Varrowen/Brelanza Tollan OD/Presets/GlobalMidiBindings.vrwmb"));
    EXPECT_EQ(pathOf(PluginProperties::getFavoritePresetsFile()),
              under("documents/Varrowen/Brelanza Tollan OD/Presets/FavoritePresets.ahf"));
    EXPECT_EQ(PluginProperties::getCabinetFileExtension(), String("vrwc"));
    EXPECT_EQ(PluginProperties::getResourceArchiveExtension(), String("rsc"));
    EXPECT_EQ(PluginProperties::getMidiBindingsFileExtension(), String("vrwmb"));
    // Stays after the lookups above: it shows that resolving these paths leaves the disk
    // untouched. A test in this binary that wrote below this folder earlier would break it.
    EXPECT_FALSE(std::filesystem::exists(under("documents/Varrowen"))); // nothing is created
}

TEST(AudioApplicationDescriptor, BanksFolderIsTheSetOneOnlyWhenItExists)
{
    AudioApplicationDescriptor d;
    d.setCompany("Acme");
    d.setName("Box");
    EXPECT_EQ(d.getProgramBankFileExtension(), String("json"));
    const std::string set = under("mine");
    d.setProgramBanksFolder(File(set.c_str()));
    // The chosen folder does not exist yet, so the default built from company and name is
    // returned.
    EXPECT_EQ(pathOf(d.getProgramBanksFolder()), under("documents/Acme/Box/Banks"));
    std::filesystem::create_directories(set);
    // No second call to the setter was needed: the choice was remembered, and existence is tested
    // when the folder is asked for, not when it is set.
    EXPECT_EQ(pathOf(d.getProgramBanksFolder()), set);
}
