/*
 * Checks where a module's starting parameter values come from and how the values in a slot become
 * the defaults of its model. Loading is expected to try a cache in the process, then the model's
 * ".default" file, then the values built into the processors; saving updates the file and the
 * cache. The loading tests use a module whose two processors count their resets, while the saving
 * tests place modules into the controller's slots. The cache outlives a single test, so the
 * fixture clears it before and after each one; otherwise saved values would leak into the next
 * test.
 */
#include "PresetsFixture.h"

#include "../../support/FileSizeLimit.h"
#include "../support/StandInModules.h"
#include "framework/juce_ext/JuceConversions.h"

#include <optional>

using namespace AppTest;
using namespace PresetsTest;
using Slot = Praxel::Slot;
using Cache = PraxelController::DefaultModelSettingsCache;

namespace
{
Praxel::Model::Value comp()
{
    return Praxel::Model::fromName("Comp");
}

// The model name is used unchanged, spaces included, so "Comp" gives "Comp.default".
Corvane::File defaultsFile(const char* model)
{
    return PluginProperties::getModelSettingsFolder().getChildFile(Corvane::String(model) + ".default");
}

int indexOf(const PraxelModule::Instance::Processor& processor, const char* name)
{
    return processor.getProgram().indexOfParameter(name);
}

// A Comp stand-in with two named parameters that counts its resets.
class CountingProcessor : public StandInProcessor
{
public:
    // 0.25 and 0.5 are the built-in defaults that the tests expect whenever neither the cache nor
    // a file supplies values.
    CountingProcessor()
    {
        declareParameter(0, "Threshold", 0.25f, Corvane::ParameterRange());
        declareParameter(1, "Ratio", 0.5f, Corvane::ParameterRange());
    }
    void reset() override
    {
        ++resets;
        StandInProcessor::reset();
    }
    int resets = 0;
};

// Two separate processors, reached as index 0 and 1, let the tests check that a load arrives at
// both.
std::unique_ptr<PraxelModule::Instance> makeCountingComp()
{
    return std::make_unique<PraxelModule::Instance>(comp(), new RecordingEditor(), new CountingProcessor(),
                                                    new CountingProcessor());
}

// The cast is unchecked, so pass only instances made by makeCountingComp; with another processor
// class the behaviour is undefined.
CountingProcessor& counting(const PraxelModule::Instance& instance, int index)
{
    return *static_cast<CountingProcessor*>(instance.getProcessor(index));
}

// Only Threshold is changed, so Ratio keeps its built-in 0.5. That is why the cached row of the
// table ends at 0.5 and not at the 0.7 set before loading.
Corvane::Program compDefaults(float threshold)
{
    CountingProcessor source;
    source.setParameterValue(0, threshold);
    return source.getProgram();
}

class ModelDefaultsTest : public testing::Test
{
protected:
    // Declared before app, so JUCE is initialised before the application is built and shut down
    // only after it is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    PraxelAudioApplication app;
    PraxelController& controller = app.controller;

    void SetUp() override
    {
        emptyProductFolders();
        Cache::getInstance().clear();
    }
    void TearDown() override { Cache::getInstance().clear(); }

    // Gives nullopt when nothing is cached, -1 when the cached program has no Threshold, and
    // otherwise the cached value. The two failures must stay distinct, because the table expects
    // one or the other depending on the file.
    std::optional<float> cachedThreshold()
    {
        const std::optional<Corvane::Program> cached = Cache::getInstance().find(comp());
        if (! cached.has_value())
            return std::nullopt;
        const int index = cached->indexOfParameter("Threshold");
        return index >= 0 ? std::optional<float>(cached->getParameterValue(index)) : std::optional<float>(-1.0f);
    }
};

TEST_F(ModelDefaultsTest, LoadingTakesTheCacheThenTheFileThenTheBuiltInDefaults)
{
    struct Case
    {
        const char* what;
        std::optional<float> cached;       // put into the cache first
        std::optional<std::string> file;   // the ".default" file's text
        float threshold, ratio;            // the values after loading, from 0.9 / 0.7
        std::optional<float> cachedAfter;  // -1: the "Error" program
    };
    // The model named here is not "Comp", yet its Threshold is expected to be applied, so the name
    // inside the file does not decide. "Bogus" matches no parameter, and Ratio is left out on
    // purpose to see that it keeps its value.
    const std::string valid = "{\"Model\": \"Stand-in\", \"Name\": \"Default\", \"Parameters\": [{\"Threshold\": 0.3},"
                              " {\"Bogus\": 0.1}]}";
    // Text that does not parse falls back to 0.25 / 0.5 and caches nothing. Text that parses but
    // is no program leaves 0.9 / 0.7 alone and still puts a program without Threshold into the
    // cache, hence -1; empty and blank files behave like this second group.
    const Case cases[] = {
        {"cached: the file is not read", 0.6f, valid, 0.6f, 0.5f, 0.6f},
        {"valid file: unknown names ignored, missing ones kept", std::nullopt, valid, 0.3f, 0.7f, 0.3f},
        {"no file: built-in defaults, nothing cached", std::nullopt, std::nullopt, 0.25f, 0.5f, std::nullopt},
        {"not JSON: built-in defaults, nothing cached", std::nullopt, std::string("{ \"Model\": "), 0.25f, 0.5f,
         std::nullopt},
        {"an object that is no program", std::nullopt, std::string("{\"Parameters\": 5}"), 0.9f, 0.7f, -1.0f},
        {"an array", std::nullopt, std::string("[{\"Threshold\": 0.3}]"), 0.9f, 0.7f, -1.0f},
        {"a bare number, which is no JSON document", std::nullopt, std::string("5"), 0.25f, 0.5f, std::nullopt},
        {"an empty file", std::nullopt, std::string(""), 0.9f, 0.7f, -1.0f},
        {"a blank file", std::nullopt, std::string(" \r\n "), 0.9f, 0.7f, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every row needs empty folders and an empty cache, so the fixture's SetUp is repeated by
        // hand; the application and its controller live on across rows.
        SetUp();
        if (c.cached.has_value())
            Cache::getInstance().put(comp(), compDefaults(*c.cached));
        if (c.file.has_value())
            writeBytes(defaultsFile("Comp"), *c.file);
        const FileSnapshot before(defaultsFile("Comp"));

        std::unique_ptr<PraxelModule::Instance> instance = makeCountingComp();
        for (int p = 0; p < 2; ++p)
        {
            // 0.9 and 0.7 occur in none of the sources, so finding them after the load proves that
            // the parameter was left alone.
            counting(*instance, p).setParameterValue(0, 0.9f);
            counting(*instance, p).setParameterValue(1, 0.7f);
        }
        controller.loadModelDefaultSettings(*instance);
        for (int p = 0; p < 2; ++p)
        {
            EXPECT_FLOAT_EQ(counting(*instance, p).getParameterValue(0), c.threshold) << "processor " << p;
            EXPECT_FLOAT_EQ(counting(*instance, p).getParameterValue(1), c.ratio) << "processor " << p;
            // One reset is expected whichever source was used, also in the rows that keep 0.9 /
            // 0.7, so a reset is no sign that values were restored.
            EXPECT_EQ(counting(*instance, p).resets, 1) << "processor " << p;
        }
        EXPECT_EQ(cachedThreshold(), c.cachedAfter);
        EXPECT_TRUE(FileSnapshot(defaultsFile("Comp")) == before);
    }
}

TEST_F(ModelDefaultsTest, AFileThatDidNotParseIsLookedForAgainAndAReadOneIsNotReadAgain)
{
    // Unparsable text puts nothing into the cache, so the second load has to look at the file
    // again and finds 0.4.
    writeBytes(defaultsFile("Comp"), "not json");
    std::unique_ptr<PraxelModule::Instance> instance = makeCountingComp();
    controller.loadModelDefaultSettings(*instance);
    EXPECT_FLOAT_EQ(counting(*instance, 0).getParameterValue(0), 0.25f);

    writeBytes(defaultsFile("Comp"), "{\"Name\": \"Default\", \"Parameters\": [{\"Threshold\": 0.4}]}");
    controller.loadModelDefaultSettings(*instance);
    EXPECT_FLOAT_EQ(counting(*instance, 0).getParameterValue(0), 0.4f);

    // Another process writes the file: this one keeps what it read.
    writeBytes(defaultsFile("Comp"), "{\"Name\": \"Default\", \"Parameters\": [{\"Threshold\": 0.8}]}");
    // A new module, checked on its other processor, shows that 0.4 comes from the cache shared by
    // the process and not from the first module's state or from the 0.8 now in the file.
    std::unique_ptr<PraxelModule::Instance> second = makeCountingComp();
    controller.loadModelDefaultSettings(*second);
    EXPECT_FLOAT_EQ(counting(*second, 1).getParameterValue(0), 0.4f);
}

TEST_F(ModelDefaultsTest, BuiltInDefaultsIgnoreTheCacheAndTheFile)
{
    // If the reset consulted the cache, Threshold would end at 0.6 instead of 0.25.
    Cache::getInstance().put(comp(), compDefaults(0.6f));
    std::unique_ptr<PraxelModule::Instance> instance = makeCountingComp();
    // Moves Ratio on one processor away from 0.5, so that the reset has something to restore.
    counting(*instance, 0).setParameterValue(1, 0.7f);
    controller.resetToBuiltInDefaults(*instance);
    for (int p = 0; p < 2; ++p)
    {
        EXPECT_FLOAT_EQ(counting(*instance, p).getParameterValue(0), 0.25f);
        EXPECT_FLOAT_EQ(counting(*instance, p).getParameterValue(1), 0.5f);
        EXPECT_EQ(counting(*instance, p).resets, 1);
    }
}

class ModelDefaultsSaveTest : public ModelDefaultsTest
{
protected:
    // The base SetUp has to run first: placing a module loads its defaults, so folders and cache
    // must be empty by then. All slots are then cleared, and one Comp goes into Stompbox1.
    void SetUp() override
    {
        ModelDefaultsTest::SetUp();
        for (int slot = 0; slot < Slot::numSlots; ++slot)
            controller.removeSlotModule(static_cast<Slot::Value>(slot));
        placed = controller.setSlotModel(comp(), Slot::Stompbox1);
        // A fatal failure in SetUp keeps the test body from running, so the bodies may use placed
        // and both indices unchecked.
        ASSERT_NE(placed, nullptr);
        threshold = indexOf(*placed->getProcessor(0), "Threshold");
        attack = indexOf(*placed->getProcessor(0), "Attack");
        ASSERT_GE(threshold, 0);
        ASSERT_GE(attack, 0);
    }
    // Sets both processors, so the outcome does not depend on which of them a save reads. The
    // index was looked up on processor 0 and is used for both.
    void setThreshold(PraxelModule::Instance& instance, float value)
    {
        instance.getProcessor(0)->setParameterValue(threshold, value);
        instance.getProcessor(1)->setParameterValue(threshold, value);
    }

    // Does not own the module, which sits in Stompbox1. The tests put further modules into other
    // slots, so the pointer stays usable.
    PraxelModule::Instance* placed = nullptr;
    int threshold = -1;
    int attack = -1;
};

TEST_F(ModelDefaultsSaveTest, TheFileIsTheModulesProgramWithoutUnsavedParameters)
{
    setThreshold(*placed, 0.8f);
    const Corvane::Result saved = controller.saveSlotSettingsAsDefault(Slot::Stompbox1);
    ASSERT_TRUE(saved.ok) << saved.message.toUTF8();
    EXPECT_EQ(saved.message, Corvane::String("OK"));

    const std::string text = readBytes(defaultsFile("Comp"));
    EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    // Each line feed must follow a carriage return. The at > 0 part is tested first, since a feed
    // at position 0 would otherwise index before the start of the text.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << "bare line feed at " << at;
    Corvane::Variant json;
    ASSERT_TRUE(Corvane::JSON::parse(Corvane::String(text), json).ok);
    EXPECT_EQ(Corvane::getMember(json.getObjectMembers(), "Model")->getString(), Corvane::String("Comp"));
    EXPECT_EQ(Corvane::getMember(json.getObjectMembers(), "Name")->getString(), Corvane::String("Default"));
    // SetUp has made sure that the module does have an Attack parameter, so its absence means that
    // the save left it out. The quotes in the pattern limit the match to whole names.
    EXPECT_EQ(text.find("\"Attack\""), std::string::npos);
    EXPECT_EQ(text.find("\"Release\""), std::string::npos);
    EXPECT_NE(text.find("\"Threshold\""), std::string::npos);
    // -2 marks an empty cache and differs from the -1 that cachedThreshold returns for a program
    // without Threshold.
    EXPECT_FLOAT_EQ(cachedThreshold().value_or(-2.0f), 0.8f);

    ASSERT_NE(controller.setSlotModel(Praxel::Model::fromName("Brelanza Tollan Overdrive"), Slot::Amplifier), nullptr);
    ASSERT_TRUE(controller.saveSlotSettingsAsDefault(Slot::Amplifier).ok);
    EXPECT_TRUE(defaultsFile("Brelanza Tollan Overdrive").existsAsFile());
}

TEST_F(ModelDefaultsSaveTest, SavedDefaultsServeEveryLaterCompOfTheProcess)
{
    setThreshold(*placed, 0.8f);
    ASSERT_TRUE(controller.saveSlotSettingsAsDefault(Slot::Stompbox1).ok);
    // With the file gone, the 0.8 found in the next module can only come from the cache.
    defaultsFile("Comp").deleteFile();

    PraxelModule::Instance* second = controller.setSlotModel(comp(), Slot::Stompbox2);
    ASSERT_NE(second, nullptr);
    // Were this the same object, the 0.8 below would merely be the value set above.
    ASSERT_NE(second, placed);
    EXPECT_FLOAT_EQ(second->getProcessor(1)->getParameterValue(threshold), 0.8f);

    // "Reset settings to default": the saved values. The cache holds what the
    // file holds, so the unsaved Attack is not part of them.
    setThreshold(*second, 0.1f);
    controller.resetSlotToDefaultSettings(Slot::Stompbox2);
    EXPECT_FLOAT_EQ(second->getProcessor(0)->getParameterValue(threshold), 0.8f);
    // A negative index means that the parameter is absent. The optional is dereferenced directly
    // because the save above must have filled the cache.
    EXPECT_LT(Cache::getInstance().find(comp())->indexOfParameter("Attack"), 0);

    // Saved again: the next Comp starts from the new values.
    setThreshold(*placed, 0.2f);
    ASSERT_TRUE(controller.saveSlotSettingsAsDefault(Slot::Stompbox1).ok);
    PraxelModule::Instance* third = controller.setSlotModel(comp(), Slot::Stompbox3);
    ASSERT_NE(third, nullptr);
    EXPECT_FLOAT_EQ(third->getProcessor(0)->getParameterValue(threshold), 0.2f);
}

TEST_F(ModelDefaultsSaveTest, AnEmptySlotSavesNothing)
{
    // SetUp emptied all slots and filled only Stompbox1, so this one holds no module. Saving it
    // counts as success, but may create no file of any name and no cache entry.
    const Corvane::Result saved = controller.saveSlotSettingsAsDefault(Slot::Stompbox5);
    EXPECT_TRUE(saved.ok);
    EXPECT_EQ(saved.message, Corvane::String("OK"));
    EXPECT_TRUE(std::filesystem::is_empty(PluginProperties::getModelSettingsFolder().getFullPathName().toUTF8()));
    EXPECT_FALSE(Cache::getInstance().find(comp()).has_value());
}

TEST_F(ModelDefaultsSaveTest, AFailedWriteKeepsTheOldFileAndTheCache)
{
    setThreshold(*placed, 0.8f);
    ASSERT_TRUE(controller.saveSlotSettingsAsDefault(Slot::Stompbox1).ok);
    const FileSnapshot before(defaultsFile("Comp"));

    setThreshold(*placed, 0.3f);
    {
        // 16 bytes are too few for the JSON text, so the write fails. The earlier save of 0.8 has
        // to survive in both places.
        const Corvane::test::ScopedFileSizeLimit limit(16);
        const Corvane::Result failed = controller.saveSlotSettingsAsDefault(Slot::Stompbox1);
        EXPECT_FALSE(failed.ok);
        EXPECT_TRUE(failed.message.startsWith("Error writing file")) << failed.message.toUTF8();
    }
    EXPECT_TRUE(FileSnapshot(defaultsFile("Comp")) == before);
    // Still 0.8 and not 0.3: the cache may change only once the file has been written.
    EXPECT_FLOAT_EQ(cachedThreshold().value_or(-2.0f), 0.8f);
}

TEST_F(ModelDefaultsSaveTest, AModelsFolderPathHeldByAFileFailsTheSave)
{
    const std::string folder = PluginProperties::getModelSettingsFolder().getFullPathName().toUTF8();
    // Puts a regular file where the folder belongs, so no ".default" file can be created inside
    // it. The temporary stream closes at the end of its statement, which flushes the text before
    // the save is tried.
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "in the way";

    setThreshold(*placed, 0.8f);
    EXPECT_FALSE(controller.saveSlotSettingsAsDefault(Slot::Stompbox1).ok);
    EXPECT_FALSE(Cache::getInstance().find(comp()).has_value());
    // The save may not clear the obstacle away to make room for its folder.
    EXPECT_EQ(readBytes(Corvane::File(Corvane::String(folder))), "in the way");
    // Frees the path, so that the folder can be created there again.
    std::filesystem::remove(folder);
}
} // namespace
