#include "PresetsFixture.h"

#include "app/declarations/PraxelPrototypeProgram.h"
#include "app/presets/FavoritePresetStore.h"
#include "core/streams/FileOutputStream.h"
#include "core/values/JSON.h"
#include "framework/juce_ext/JuceConversions.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace AppTest;
using namespace PresetsTest;
using Corvane::juce_ext::toJuce;

// Bank files whatever they are called, a fresh install, and the presets folder
// shared by several instances of the product: each instance here is a whole
// application with its preset manager, started from what the folder holds.

namespace
{
Corvane::File presetsFile(const std::string& name)
{
    return PluginProperties::getPresetsFolder().getChildFile(Corvane::String(name.c_str()));
}

void moveFile(const std::string& from, const std::string& to)
{
    std::filesystem::rename(presetsFile(from).getFullPathName().toUTF8(), presetsFile(to).getFullPathName().toUTF8());
}

// The ".bank" files of the presets folder, hidden ones left out.
std::vector<std::string> bankFiles()
{
    std::vector<std::string> names;
    const std::filesystem::path folder(PluginProperties::getPresetsFolder().getFullPathName().toUTF8());
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".bank" && name[0] != '.')
                names.push_back(name);
        }
    std::sort(names.begin(), names.end());
    return names;
}

/** One running instance of the product over the shared folder: the
    application as it starts (its banks read from the folder), an editor and a
    preset manager whose dialogs the test answers. */
struct Instance
{
    Instance()
    {
        editor.reset(openStandInEditor(app));
        manager = std::make_unique<PraxelPresetManager>(app, app.getProgramBankPersistenceManager(),
                                                        app.getBackwardCompatibilityHandler());
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        manager->setDialogs(std::move(scripted));
    }
    ~Instance()
    {
        dialogs->dismissAll();
        manager.reset();
        editor.reset();
    }

    Corvane::ProgramBankAggregator& banks() { return app.getProgramBankAggregator(); }
    int bank(const char* name) { return banks().indexOfBank(name); }
    // The user's banks; the factory bank is always there besides.
    std::vector<std::string> bankNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < banks().getNumBanks(); ++i)
            if (! banks().getBank(i).isReadOnly())
                names.emplace_back(banks().getBank(i).getName().toUTF8());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::set<std::string> presetNames(const char* bankName)
    {
        std::set<std::string> names;
        if (const int b = bank(bankName); b >= 0)
            for (int i = 0; i < banks().getBank(b).getNumPrograms(); ++i)
                names.insert(banks().getBank(b).getProgram(i).getName().toUTF8());
        return names;
    }
    float probeOf(const char* bankName, const char* presetName)
    {
        const int b = bank(bankName);
        const int p = b >= 0 ? banks().getBank(b).indexOfProgram(presetName) : -1;
        return p >= 0 ? banks().getBank(b).getProgram(p).getParameterValue(probe) : -1.0f;
    }
    // The preset's probe set in memory, then "Save" of that preset.
    void save(const char* bankName, const char* presetName, float value)
    {
        const int b = bank(bankName);
        ASSERT_GE(b, 0) << bankName;
        Corvane::ProgramBank& found = banks().getBank(b);
        if (! found.containsProgram(presetName))
            found.addProgram(Corvane::Program::createCopyNamed(presetName, found.getProgram(0)), false);
        const int p = found.indexOfProgram(presetName);
        found.getProgram(p).setParameterValue(probe, value);
        manager->savePreset(b, p);
    }
    // Answers a dialog with one name field and then every question with its first button.
    void answerWith(const char* caption, const char* text)
    {
        ASSERT_FALSE(dialogs->isEmpty());
        dialogs->front().field(caption)->setText(text);
        dialogs->answer(1);
        while (! dialogs->isEmpty() && dialogs->front().title != "Error")
            dialogs->answer(1);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    PraxelAudioApplication app;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<PraxelPresetManager> manager;
    ScriptedDialogs* dialogs = nullptr;
};

/** Writes bank files as another program or an earlier session left them. */
class SharedPresetFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        emptyProductFolders();
        writer = std::make_unique<Instance>();
        prototype = std::make_unique<Corvane::Program>(writer->banks().getBank(0).getPrototype());
    }
    void TearDown() override { writer.reset(); }

    // A bank of presets A and B (probe 0.1 and 0.2) in the named file.
    void storeFile(const std::string& fileName, const char* bankName)
    {
        Corvane::Program a = Corvane::Program::createCopyNamed("A", *prototype);
        a.setParameterValue(probe, 0.1f);
        a.markAsSaved();
        Corvane::ProgramBank bank(bankName, a, writer->banks().getApplicationDescriptor());
        Corvane::Program b = Corvane::Program::createCopyNamed("B", *prototype);
        b.setParameterValue(probe, 0.2f);
        b.markAsSaved();
        bank.addProgram(b, false);
        ASSERT_TRUE(writer->app.getProgramBankPersistenceManager()->save(presetsFile(fileName), bank).ok);
    }
    // The bank a file holds, read back.
    Corvane::ProgramBank readFile(const std::string& fileName)
    {
        Corvane::ProgramBank bank("Default", *prototype, writer->banks().getApplicationDescriptor());
        EXPECT_TRUE(writer->app.getProgramBankPersistenceManager()->load(presetsFile(fileName), bank, nullptr).ok)
            << fileName;
        return bank;
    }
    std::set<std::string> presetsIn(const std::string& fileName)
    {
        const Corvane::ProgramBank bank = readFile(fileName);
        std::set<std::string> names;
        for (int i = 0; i < bank.getNumPrograms(); ++i)
            names.insert(bank.getProgram(i).getName().toUTF8());
        return names;
    }

    std::unique_ptr<Instance> writer;
    std::unique_ptr<Corvane::Program> prototype;
};

struct StoredFile
{
    const char* file;
    const char* bank;
};

// A save goes to the file the bank came from, whatever that file is called;
// after a restart the edit is in the bank it was saved from, and no file is
// skipped or written in its place.
TEST_F(SharedPresetFilesTest, SavesGoToTheFileTheBankCameFrom)
{
    struct Case
    {
        const char* what;
        std::vector<StoredFile> files;
        const char* bank;                  // as shown, saved into
        const char* savedFile;             // where the edit lands
        std::vector<std::string> shown;    // the banks after a restart
    };
    const Case cases[] = {
        {"a renamed file", {{"User v2.bank", "User"}}, "User", "User v2.bank", {"User"}},
        {"the name of another bank's file", {{"Old.bank", "User"}, {"User.bank", "Other"}}, "User", "Old.bank",
         {"Other", "User"}},
        {"two files with one name, the second shown by its file's name",
         {{"User v2.bank", "User"}, {"User.bank", "User"}}, "User v2", "User v2.bank", {"User", "User v2"}},
        {"two files with one name, the one named after the bank keeps it",
         {{"User v2.bank", "User"}, {"User.bank", "User"}}, "User", "User.bank", {"User", "User v2"}},
        {"two files with one name, neither named after it", {{"Live.bank", "Rock"}, {"Stage.bank", "Rock"}},
         "Stage", "Stage.bank", {"Rock", "Stage"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        emptyProductFolders();
        std::vector<std::string> files;
        for (const StoredFile& f : c.files)
        {
            storeFile(f.file, f.bank);
            files.emplace_back(f.file);
        }
        std::sort(files.begin(), files.end());
        std::map<std::string, std::string> untouched;
        for (const std::string& f : files)
            if (f != c.savedFile)
                untouched[f] = readBytes(presetsFile(f));
        {
            Instance first;
            ASSERT_EQ(first.bankNames(), c.shown);
            for (const float value : {0.5f, 0.6f, 0.7f})
                first.save(c.bank, "A", value);
            EXPECT_EQ(first.dialogs->errors, juce::StringArray());
            EXPECT_FALSE(first.banks().getBank(first.bank(c.bank)).getProgram(0).isModified());
        }
        EXPECT_EQ(bankFiles(), files);
        for (const auto& [f, bytes] : untouched)
            EXPECT_EQ(readBytes(presetsFile(f)), bytes) << f;
        const Corvane::ProgramBank saved = readFile(c.savedFile);
        EXPECT_FLOAT_EQ(saved.getProgram(saved.indexOfProgram("A")).getParameterValue(probe), 0.7f);

        Instance restarted;
        EXPECT_EQ(restarted.bankNames(), c.shown);
        EXPECT_FLOAT_EQ(restarted.probeOf(c.bank, "A"), 0.7f);
        for (const std::string& other : c.shown)
        {
            if (other != c.bank)
            {
                EXPECT_FLOAT_EQ(restarted.probeOf(other.c_str(), "A"), 0.1f) << other;
            }
        }
    }
}

// A bank renamed takes its own file along, to the new name's file unless
// that is another bank's; the restart shows the new name once.
TEST_F(SharedPresetFilesTest, ARenamedBankRenamesItsOwnFile)
{
    struct Case
    {
        const char* what;
        std::vector<StoredFile> files;
        const char* bank;
        const char* newName;
        std::vector<std::string> filesAfter;
        const char* renamedFile;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"a renamed file", {{"User v2.bank", "User"}}, "User", "Live", {"Live.bank"}, "Live.bank", {"Live"}},
        {"to the name of its own file", {{"Old.bank", "User"}, {"User.bank", "Other"}}, "User", "Old",
         {"Old.bank", "User.bank"}, "Old.bank", {"Old", "Other"}},
        {"to the name of another bank's file", {{"Old.bank", "User"}, {"User.bank", "Other"}}, "Other", "Old",
         {"Old (2).bank", "Old.bank"}, "Old (2).bank", {"Old", "User"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        emptyProductFolders();
        for (const StoredFile& f : c.files)
            storeFile(f.file, f.bank);
        {
            Instance first;
            first.manager->renameBank(first.bank(c.bank));
            first.answerWith("Bank name", c.newName);
            EXPECT_EQ(first.dialogs->errors, juce::StringArray());
            first.save(c.newName, "B", 0.9f);
            EXPECT_EQ(first.dialogs->errors, juce::StringArray());
        }
        EXPECT_EQ(bankFiles(), c.filesAfter);
        EXPECT_EQ(readFile(c.renamedFile).getName(), Corvane::String(c.newName));
        Instance restarted;
        EXPECT_EQ(restarted.bankNames(), c.shown);
        EXPECT_FLOAT_EQ(restarted.probeOf(c.newName, "B"), 0.9f);
    }
}

// Whatever the user saved, a new instance opens the factory preset "Balanced
// Start" of the read-only bank "Varrowen", with the values its declaration
// gives, and reads the user's banks without touching their files.
TEST_F(SharedPresetFilesTest, ANewInstanceOpensBalancedStartWhateverTheUserSaved)
{
    struct Case
    {
        const char* what;
        std::function<void()> save;
        std::vector<std::string> shown; // the user's banks after the restart
        const char* userBank;           // one of them, with a preset and its probe
        const char* userPreset;
        float userProbe;
    };
    const std::vector<Case> cases = {
        {"nothing saved", [] {}, {}, "Mine", "Second", -1.0f},
        {"Balanced Start edited and saved as a new preset in a new bank",
         [] {
             Instance i;
             AppTest::hostParameter(i.app, probe).setValueNotifyingHost(0.33f);
             i.manager->saveCurrentPresetWithConfirmDialog(true);
             ASSERT_FALSE(i.dialogs->isEmpty());
             ASSERT_NE(i.dialogs->front().field("Bank name"), nullptr);
             i.dialogs->front().field("Bank name")->setText("Mine");
             i.dialogs->front().field("Preset name")->setText("Second");
             i.dialogs->answer(1);
             EXPECT_EQ(i.dialogs->errors, juce::StringArray());
         },
         {"Mine"}, "Mine", "Second", 0.33f},
        {"a file of the factory bank's name, from an earlier release",
         [this] { storeFile("Varrowen.bank", "Varrowen"); }, {"Varrowen (2)"}, "Varrowen (2)", "B", 0.2f},
    };
    // The declaration itself, read apart from the product's reading of it.
    Corvane::Variant declaration;
    ASSERT_TRUE(Corvane::JSON::parse(PraxelPrototypeProgram::getFactoryProgramText(), declaration).ok);
    const Corvane::Array<Corvane::Variant>& declared =
        Corvane::getMember(declaration.getObjectMembers(), "Parameters")->getArrayElements();
    ASSERT_EQ(declared.size(), 992);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        emptyProductFolders();
        c.save();
        std::map<std::string, std::string> files;
        for (const std::string& f : bankFiles())
            files[f] = readBytes(presetsFile(f));

        Instance restarted;
        const Corvane::ProgramBank& bank = restarted.banks().getCurrentBank();
        EXPECT_EQ(bank.getName(), Corvane::String("Varrowen"));
        EXPECT_TRUE(bank.isReadOnly());
        const Corvane::Program& program = bank.getCurrentProgram();
        EXPECT_EQ(program.getName(), Corvane::String("Balanced Start"));
        EXPECT_TRUE(program.isReadOnly());
        EXPECT_FALSE(program.isModified());
        for (int i = 0; i < declared.size(); ++i)
        {
            const Corvane::NamedVariant& entry = declared.get(i).getObjectMembers().get(0);
            const int index = program.indexOfParameter(entry.name);
            ASSERT_GE(index, 0) << entry.name.toStdString();
            EXPECT_NEAR(program.getParameter(index).savedValue, entry.value.toDouble(), 1e-6)
                << entry.name.toStdString();
        }
        // Host parameters outside the slots, as the factory program sets them.
        const std::pair<const char*, float> played[] = {
            {"Noise Gate Threshold", 0.175781f}, {"Cab1 HPF", 0.136f},         {"Cab2 Mic Y Position", 0.513095f},
            {"Cabs Balance", 0.175757f},         {"Cab2 Peak Freq 3", 0.34f}, {"GEQ Gain 1", 0.415751f},
        };
        for (const auto& [name, value] : played)
        {
            const int index = program.indexOfParameter(name);
            ASSERT_GE(index, 0) << name;
            EXPECT_NEAR(AppTest::hostParameter(restarted.app, index).getValue(), value, 1e-6f) << name;
        }
        EXPECT_EQ(restarted.app.getProgramMetadata("Cab2Model").getString(),
                  Corvane::String("4X12 TOLLAN 69V T12M - RIB 12"));

        EXPECT_EQ(restarted.bankNames(), c.shown);
        EXPECT_FLOAT_EQ(restarted.probeOf(c.userBank, c.userPreset), c.userProbe);
        for (const auto& [f, bytes] : files)
            EXPECT_EQ(readBytes(presetsFile(f)), bytes) << f;
    }
}

// A first start leaves no presets folder: every write makes the folders it needs.
TEST_F(SharedPresetFilesTest, AFreshInstallCanSaveEverything)
{
    struct Step
    {
        const char* what;
        std::function<Corvane::Result(Instance&)> act;
        std::function<bool()> stored;
    };
    const std::vector<Step> steps = {
        {"a new bank",
         [](Instance& i) {
             i.manager->addBank("Live", "Lead", {});
             return Corvane::Result(i.dialogs->errors.isEmpty(), i.dialogs->errors.joinIntoString("\n").toRawUTF8());
         },
         [] { return presetsFile("Live.bank").existsAsFile(); }},
        {"the factory preset saved into a new bank",
         [](Instance& i) {
             i.manager->saveCurrentPresetWithConfirmDialog(true);
             if (i.dialogs->isEmpty() || i.dialogs->front().field("Bank name") == nullptr)
                 return Corvane::Result(false, "no Save Preset dialog");
             i.dialogs->front().field("Bank name")->setText("Mine");
             i.dialogs->answer(1);
             return Corvane::Result(i.dialogs->errors.isEmpty(), i.dialogs->errors.joinIntoString("\n").toRawUTF8());
         },
         [] { return presetsFile("Mine.bank").existsAsFile(); }},
        {"a favourite", [](Instance&) { return FavoritePresetStore(PluginProperties::getFavoritePresetsFile()).addFavorite("B", "P"); },
         [] { return PluginProperties::getFavoritePresetsFile().existsAsFile(); }},
        {"a block preset",
         [](Instance& i) { return i.app.controller.saveBlockPreset(Praxel::Slot::Type::Stompbox, "Lead"); },
         [] { return PluginProperties::getBlockPresetsFolder().exists(); }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        std::error_code ignored;
        const std::filesystem::path root(ProductFolders::path());
        for (const char* folder : {"documents", "data", "config"})
            std::filesystem::remove_all(root / folder, ignored);
        Instance fresh;
        ASSERT_FALSE(PluginProperties::getPresetsFolder().exists());
        const Corvane::Result done = step.act(fresh);
        EXPECT_TRUE(done.ok) << done.message.toUTF8();
        EXPECT_TRUE(step.stored());
    }
}

// Two favourites stores on one file change it in turn: each change is made to
// what is on disk, and each store shows the other's at its next query.
TEST_F(SharedPresetFilesTest, TwoFavouriteStoresKeepEachOthersFavourites)
{
    const Corvane::File file = PluginProperties::getFavoritePresetsFile();
    FavoritePresetStore first(file);
    FavoritePresetStore second(file);
    auto onDisk = [&] {
        std::string out;
        const FavoritePresetStore read(file);
        for (const FavoritePresetStore::Entry& e : read.getEntries())
            out.append(e.bank.toStdString()).append("/").append(e.preset.toStdString()).append(" ");
        return out;
    };
    struct Step
    {
        int store;
        std::function<Corvane::Result(FavoritePresetStore&)> change;
        const char* expected;
    };
    const Step steps[] = {
        {1, [](FavoritePresetStore& s) { return s.addFavorite("Rock", "Lead"); }, "Rock/Lead "},
        {2, [](FavoritePresetStore& s) { return s.addFavorite("Rock", "Solo"); }, "Rock/Lead Rock/Solo "},
        {1, [](FavoritePresetStore& s) { return s.addFavorite("Jazz", "Clean"); }, "Rock/Lead Rock/Solo Jazz/Clean "},
        {2, [](FavoritePresetStore& s) { return s.removeFavorite("Rock", "Lead"); }, "Rock/Solo Jazz/Clean "},
        {1, [](FavoritePresetStore& s) { return s.renameBankEntries("Rock", "Metal"); }, "Metal/Solo Jazz/Clean "},
        {2, [](FavoritePresetStore& s) { return s.renamePresetEntries("Metal", "Solo", "Shred"); },
         "Metal/Shred Jazz/Clean "},
        {1, [](FavoritePresetStore& s) { return s.removeBankEntries("Jazz"); }, "Metal/Shred "},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.expected);
        FavoritePresetStore& acting = step.store == 1 ? first : second;
        FavoritePresetStore& other = step.store == 1 ? second : first;
        ASSERT_TRUE(step.change(acting).ok);
        EXPECT_EQ(onDisk(), step.expected);
        const FavoritePresetStore read(file);
        for (const FavoritePresetStore::Entry& e : read.getEntries())
            EXPECT_TRUE(other.isFavorite(e.bank, e.preset)) << e.bank << "/" << e.preset;
        EXPECT_EQ(other.getEntries().size(), read.getEntries().size());
    }
}

// Two instances with one bank open change it in turn; after each change the
// file holds both instances' presets, and the other shows them once it lists
// its banks.
TEST_F(SharedPresetFilesTest, TwoInstancesChangeOneBankInTurn)
{
    storeFile("Shared.bank", "Shared");
    Instance here;
    Instance there;
    struct Step
    {
        int instance;
        const char* what;
        std::function<void(Instance&)> act;
        std::set<std::string> expected;
        const char* file;
    };
    const std::vector<Step> steps = {
        {1, "adds Mine", [](Instance& i) { i.save("Shared", "Mine", 0.3f); }, {"A", "B", "Mine"}, "Shared.bank"},
        {2, "adds Theirs", [](Instance& i) { i.save("Shared", "Theirs", 0.4f); }, {"A", "B", "Mine", "Theirs"},
         "Shared.bank"},
        {1, "renames A",
         [](Instance& i) {
             i.manager->renamePreset(i.bank("Shared"), i.banks().getBank(i.bank("Shared")).indexOfProgram("A"));
             i.answerWith("Preset name", "Lead");
         },
         {"B", "Lead", "Mine", "Theirs"}, "Shared.bank"},
        {2, "saves B", [](Instance& i) { i.save("Shared", "B", 0.8f); }, {"B", "Lead", "Mine", "Theirs"},
         "Shared.bank"},
        {1, "deletes Theirs",
         [](Instance& i) {
             i.manager->removePreset(i.bank("Shared"), i.banks().getBank(i.bank("Shared")).indexOfProgram("Theirs"));
             i.dialogs->answer(1);
         },
         {"B", "Lead", "Mine"}, "Shared.bank"},
        {2, "renames the bank",
         [](Instance& i) {
             i.manager->renameBank(i.bank("Shared"));
             i.answerWith("Bank name", "Live");
         },
         {"B", "Lead", "Mine"}, "Live.bank"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        Instance& acting = step.instance == 1 ? here : there;
        Instance& other = step.instance == 1 ? there : here;
        // Listing the banks first, as the preset menu does.
        acting.manager->refreshBanksFromFiles();
        step.act(acting);
        EXPECT_EQ(acting.dialogs->errors, juce::StringArray());
        EXPECT_EQ(bankFiles(), std::vector<std::string>{step.file});
        EXPECT_EQ(presetsIn(step.file), step.expected);
        if (step.file == std::string("Shared.bank"))
        {
            other.manager->refreshBanksFromFiles();
            for (const std::string& name : step.expected)
                EXPECT_TRUE(other.presetNames("Shared").count(name)) << name;
        }
    }
    // The values another instance saved show too, where nothing here is unsaved.
    here.manager->refreshBanksFromFiles();
    EXPECT_FLOAT_EQ(here.probeOf("Shared", "B"), 0.8f);
}

// A bank another instance or program deleted, renamed or replaced is not
// brought back by a save here: the save says so and offers a new bank, and
// only when that is taken does anything reach the folder. A rename or a
// delete here leaves the folder as it is too.
TEST_F(SharedPresetFilesTest, ASaveNeverBringsBackABankThatIsGone)
{
    struct Case
    {
        const char* what;
        std::function<void(Instance& other)> act;
        std::vector<std::string> files; // the folder after the other's act
        std::vector<std::string> shown; // the banks a new instance lists
    };
    const std::vector<Case> cases = {
        {"deleted by the other",
         [](Instance& i) {
             i.manager->removeBank(i.bank("User"));
             i.dialogs->answer(1);
         },
         {"Other.bank"}, {"Other"}},
        {"renamed by the other",
         [](Instance& i) {
             i.manager->renameBank(i.bank("User"));
             i.answerWith("Bank name", "Live");
         },
         {"Live.bank", "Other.bank"}, {"Live", "Other"}},
        {"renamed on disk",
         [](Instance&) { moveFile("User.bank", "Stage.bank"); },
         {"Other.bank", "Stage.bank"}, {"Other", "User"}},
        {"replaced on disk by another bank of the same name",
         [this](Instance&) {
             storeFile("Elsewhere.bank", "User");
             moveFile("Elsewhere.bank", "User.bank");
         },
         {"Other.bank", "User.bank"}, {"Other", "User"}},
        {"deleted and made anew by the other",
         [](Instance& i) {
             i.manager->removeBank(i.bank("User"));
             i.dialogs->answer(1);
             i.manager->addBank("User", "Fresh", {});
         },
         {"Other.bank", "User.bank"}, {"Other", "User"}},
    };
    for (const Case& c : cases)
        for (const bool agrees : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (agrees ? ", a new bank taken" : ", declined"));
            emptyProductFolders();
            storeFile("User.bank", "User");
            storeFile("Other.bank", "Other");
            // A first save gives the bank's file its identity.
            Instance().save("User", "A", 0.3f);
            Instance other;
            Instance here;
            here.app.setCurrentBankAndProgram(here.bank("User"), 0, true);

            c.act(other);
            EXPECT_EQ(other.dialogs->errors, juce::StringArray());
            ASSERT_EQ(bankFiles(), c.files);
            std::map<std::string, std::string> before;
            for (const std::string& f : c.files)
                before[f] = readBytes(presetsFile(f));

            here.save("User", "A", 0.9f);
            ASSERT_FALSE(here.dialogs->isEmpty());
            EXPECT_EQ(here.dialogs->front().title, "Save Preset");
            EXPECT_TRUE(here.dialogs->front().text.startsWith("The Bank 'User' is no longer in its file"))
                << here.dialogs->front().text;
            EXPECT_EQ(bankFiles(), c.files);
            std::vector<std::string> files = c.files;
            std::vector<std::string> shown = c.shown;
            if (agrees)
            {
                here.dialogs->answer(1);
                ASSERT_FALSE(here.dialogs->isEmpty());
                EXPECT_EQ(here.dialogs->front().title, "Save Preset in new Bank");
                here.answerWith("Bank name", "Saved");
                files.push_back("Saved.bank");
                shown.push_back("Saved");
                std::sort(files.begin(), files.end());
                std::sort(shown.begin(), shown.end());
            }
            else
            {
                here.dialogs->answer(0);
                // A rename writes nothing either; a delete takes the bank
                // out of this instance and leaves whatever file is there.
                here.manager->renameBank(here.bank("User"));
                here.answerWith("Bank name", "Mine");
                ASSERT_EQ(here.dialogs->errors.size(), 1);
                EXPECT_TRUE(here.dialogs->errors[0].startsWith("The Bank 'User' is no longer in its file"));
                here.dialogs->dismissAll();
                here.dialogs->errors.clear();
                here.manager->removeBank(here.bank("User"));
                here.dialogs->answer(1);
                EXPECT_EQ(here.bank("User"), -1);
            }
            EXPECT_TRUE(here.dialogs->isEmpty());
            EXPECT_EQ(here.dialogs->errors, juce::StringArray());

            EXPECT_EQ(bankFiles(), files);
            for (const auto& [f, bytes] : before)
                EXPECT_EQ(readBytes(presetsFile(f)), bytes) << f;
            Instance restarted;
            EXPECT_EQ(restarted.bankNames(), shown);
            if (agrees)
            {
                EXPECT_EQ(presetsIn("Saved.bank"), std::set<std::string>{"A"});
                EXPECT_FLOAT_EQ(restarted.probeOf("Saved", "A"), 0.9f);
            }
        }
}

// A bank file copied by hand carries its source's identity. Once the folder
// has been read the two are told apart: a save here never lands in the copy
// that took its source's place, and saves that go to their own file still
// go there, from an instance that read the folder before the copy was made too.
TEST_F(SharedPresetFilesTest, ACopiedBankFileIsToldApartFromItsSource)
{
    struct Case
    {
        const char* what;
        bool startedBeforeTheCopy; // "here" read the folder before the copy was made
        std::function<void()> act;
        bool saved;                // "here"'s save into "User" goes through
    };
    const std::vector<Case> cases = {
        {"nothing else happens", false, [] {}, true},
        {"nothing else happens, read before the copy was made", true, [] {}, true},
        {"the copy moved over its source", false, [] { moveFile("User copy.bank", "User.bank"); }, false},
        {"another instance deletes the source and names the copy after it", false,
         [] {
             Instance other;
             other.manager->removeBank(other.bank("User"));
             other.dialogs->answer(1);
             other.manager->renameBank(other.bank("User copy"));
             other.answerWith("Bank name", "User");
             EXPECT_EQ(other.dialogs->errors, juce::StringArray());
         },
         false},
    };
    auto identity = [this](const std::string& file) {
        const Corvane::ProgramBank bank = readFile(file);
        return bank.getMetadata().containsKey("Identity") ? bank.getMetadata().get("Identity").getString().toStdString()
                                                          : std::string();
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        emptyProductFolders();
        storeFile("User.bank", "User");
        // A first save gives the bank's file its identity.
        Instance().save("User", "A", 0.3f);
        std::unique_ptr<Instance> here;
        if (c.startedBeforeTheCopy)
            here = std::make_unique<Instance>();
        writeBytes(presetsFile("User copy.bank"), readBytes(presetsFile("User.bank")));
        ASSERT_FALSE(identity("User.bank").empty());
        ASSERT_EQ(identity("User.bank"), identity("User copy.bank"));
        if (here == nullptr)
            here = std::make_unique<Instance>();
        Instance().manager->refreshBanksFromFiles();
        EXPECT_NE(identity("User.bank"), identity("User copy.bank"));
        for (const char* f : {"User.bank", "User copy.bank"})
        {
            EXPECT_EQ(presetsIn(f), (std::set<std::string>{"A", "B"})) << f;
            const Corvane::ProgramBank bank = readFile(f);
            EXPECT_FLOAT_EQ(bank.getProgram(bank.indexOfProgram("A")).getParameterValue(probe), 0.3f) << f;
        }

        c.act();
        std::map<std::string, std::string> before;
        for (const std::string& f : bankFiles())
            before[f] = readBytes(presetsFile(f));
        here->app.setCurrentBankAndProgram(here->bank("User"), 0, true);
        here->save("User", "A", 0.9f);
        if (c.saved)
        {
            EXPECT_TRUE(here->dialogs->isEmpty());
            EXPECT_EQ(here->dialogs->errors, juce::StringArray());
            const Corvane::ProgramBank stored = readFile("User.bank");
            EXPECT_FLOAT_EQ(stored.getProgram(stored.indexOfProgram("A")).getParameterValue(probe), 0.9f);
            EXPECT_EQ(readBytes(presetsFile("User copy.bank")), before["User copy.bank"]);
        }
        else
        {
            EXPECT_TRUE(! here->dialogs->isEmpty()
                        && here->dialogs->front().text.startsWith("The Bank 'User' is no longer in its file"))
                << "the save went through";
            for (const auto& [f, bytes] : before)
                EXPECT_EQ(readBytes(presetsFile(f)), bytes) << f;
        }
    }
}

/** The application's persistence, with what another program does to the file
    right after this instance read it. */
class MeddlingPersistence : public Corvane::ProgramBankPersistenceManager
{
public:
    explicit MeddlingPersistence(Corvane::ProgramBankPersistenceManager& real) : real(real) {}
    Corvane::Result load(const Corvane::File& file, Corvane::ProgramBank& bank,
                         Corvane::ProgramBackwardCompatibilityHandler* handler) override
    {
        const Corvane::Result read = real.load(file, bank, handler);
        if (afterRead)
            std::exchange(afterRead, nullptr)(file);
        return read;
    }
    Corvane::Result save(const Corvane::File& file, const Corvane::ProgramBank& bank) override
    {
        return real.save(file, bank);
    }

    Corvane::ProgramBankPersistenceManager& real;
    std::function<void(const Corvane::File&)> afterRead;
};

// A bank file or the favourites changed, removed or made read-only by another
// program between this instance's read and its write: the save says so and
// what is on disk stays as that program left it.
TEST_F(SharedPresetFilesTest, AFileChangedBetweenReadAndWriteStaysAsItIs)
{
    struct Case
    {
        const char* what;
        std::function<void(const Corvane::File&)> meddle;
        const char* reason;
    };
    const Case cases[] = {
        {"changed", [](const Corvane::File& f) { writeBytes(f, "{ \"written\": \"elsewhere\" }"); },
         "Another program changed the Bank file meanwhile"},
        {"removed", [](const Corvane::File& f) { std::filesystem::remove(f.getFullPathName().toUTF8()); },
         "Another program removed the Bank file meanwhile"},
        {"made read-only", [](const Corvane::File& f) { ::chmod(f.getFullPathName().toUTF8(), 0444); },
         "The Bank file is read-only"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        emptyProductFolders();
        storeFile("User.bank", "User");
        Instance instance;
        MeddlingPersistence meddling(*instance.app.getProgramBankPersistenceManager());
        PraxelPresetManager manager(instance.app, &meddling, instance.app.getBackwardCompatibilityHandler());
        auto scripted = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs& dialogs = *scripted;
        manager.setDialogs(std::move(scripted));

        meddling.afterRead = c.meddle;
        const Corvane::File file = presetsFile("User.bank");
        std::string left;
        meddling.afterRead = [&](const Corvane::File& f) {
            c.meddle(f);
            left = readBytes(f);
        };
        const int b = instance.bank("User");
        instance.banks().getBank(b).getProgram(0).setParameterValue(probe, 0.9f);
        manager.savePreset(b, 0);
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors[0].startsWith("Error saving the Preset.\n" + juce::String(c.reason)))
            << dialogs.errors[0];
        EXPECT_EQ(readBytes(file), left);
        EXPECT_EQ(file.existsAsFile(), c.what != std::string("removed"));
        EXPECT_TRUE(instance.banks().getBank(b).getProgram(0).isModified());
        ::chmod(file.getFullPathName().toUTF8(), 0644);
        dialogs.dismissAll();
    }

    // The favourites file made read-only: the change is refused and the file stays.
    const Corvane::File favourites = PluginProperties::getFavoritePresetsFile();
    FavoritePresetStore store(favourites);
    ASSERT_TRUE(store.addFavorite("User", "A").ok);
    const std::string before = readBytes(favourites);
    ::chmod(favourites.getFullPathName().toUTF8(), 0444);
    const Corvane::Result refused = store.addFavorite("User", "B");
    ::chmod(favourites.getFullPathName().toUTF8(), 0644);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(readBytes(favourites), before);
}

// What a save killed midway left in the presets folder goes when the folder
// is next read; a temporary of a process that still runs stays.
TEST_F(SharedPresetFilesTest, TemporariesOfDeadProcessesGoWhenTheFolderIsRead)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    storeFile("User.bank", "User");
    const std::string dead = ".User.bank.tmp-" + std::to_string(child) + "-3";
    const std::string alive = ".User.bank.tmp-" + std::to_string(::getpid()) + "-900";
    writeBytes(presetsFile(dead), "half a bank");
    writeBytes(presetsFile(alive), "a save going on");

    Instance started;
    EXPECT_FALSE(presetsFile(dead).exists());
    EXPECT_TRUE(presetsFile(alive).exists());
    EXPECT_EQ(started.bankNames(), std::vector<std::string>{"User"});
}
} // namespace
