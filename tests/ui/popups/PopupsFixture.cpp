#include "PopupsFixture.h"

#include "support/TempFolder.h"
#include "ui/lookandfeel/PraxelLookAndFeel.h"

#include <filesystem>
#include <memory>

// Last: Xlib defines names that other headers use.
#include "support/DisplayInput.h"

namespace
{
// Every test of this binary reads the build's generated product archive, so
// the popups show their real close icon and knob. Folders are fixed once per
// process, so the root is set before anything resolves them.
class PopupsEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        root = std::make_unique<Corvane::test::TempFolder>();
        setenv("CORVANE_FOLDER_ROOT", root->path.c_str(), 1);
        const std::filesystem::path folder = root->path + "/data/Varrowen/Brelanza Tollan OD/Resources";
        std::filesystem::create_directories(folder);
        const std::filesystem::path archive =
            std::filesystem::path(BRELANZA_GENERATED_RESOURCES_DIR) / "Brelanza Tollan OD.rsc";
        std::error_code failed;
        // Linking avoids copying the archive. The error_code overload doesn't throw, so a failure
        // reaches the ASSERT with its message.
        std::filesystem::create_symlink(archive, folder / "Brelanza Tollan OD.rsc", failed);
        ASSERT_FALSE(failed) << failed.message();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        juce::LookAndFeel::setDefaultLookAndFeel(&PraxelLookAndFeel::getInstance());
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: JUCE lets go of the look and feel before it shuts down, and the
        // folder goes last.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        juce.reset();
        root.reset();
    }

private:
    std::unique_ptr<Corvane::test::TempFolder> root;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

// GoogleTest takes ownership of the environment. Only the registration matters, which happens
// during static initialisation, before the tests run.
[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new PopupsEnvironment);
} // namespace

namespace popups_test
{
DescriptorHolder::DescriptorHolder()
{
    popupDescriptor.setName("Brelanza Tollan OD");
    popupDescriptor.setCompany("Varrowen");
    popupDescriptor.setVersion("1.0.0");
}

PopupApplication::PopupApplication() : AudioApplication(&popupDescriptor)
{
    declareSessionMetadata("InputLevel", Corvane::Variant(0.5));
    declareSessionMetadata("TransposerAlgorithm", Corvane::Variant("Shredline LQ / LL"));
    declareSessionMetadata("TransposerSemitoneMode", Corvane::Variant(true));
    declareSessionMetadata("TransposerPosition", Corvane::Variant(false));
    openCallbacks();
}

// A value that is not a string reads as "?", so a wrong type fails a comparison instead of
// throwing.
std::string PopupApplication::text(const char* key) const
{
    const Corvane::Variant& value = getSessionMetadata(key);
    return value.isString() ? value.getString().toStdString() : "?";
}

double PopupApplication::number(const char* key) const
{
    const Corvane::Variant& value = getSessionMetadata(key);
    // Integers are accepted too. Other types give -1000, far outside the level range of 0 to 1.
    return value.isDouble() ? value.getDouble() : value.isInt() ? value.getInt() : -1000.0;
}

bool PopupApplication::flag(const char* key) const
{
    const Corvane::Variant& value = getSessionMetadata(key);
    // A value of another type reads as false, so only a true result proves that a bool is stored.
    return value.isBool() && value.getBool();
}

void PopupApplication::sessionMetadataChanged(const Corvane::String& key, const Corvane::Variant& value)
{
    // Adds an entry per call, in order and with repeats; tests clear the list before the step they
    // watch.
    changes.push_back(key.toStdString());
}

StandInEditor::StandInEditor(Corvane::juce_ext::AudioApplication& application, int width, int height)
    : AudioApplicationEditor(application, "Stand-in Editor")
{
    setSize(width, height);
}

void StandInEditor::paint(juce::Graphics& g)
{
    // A busy backdrop, so the dimming shows in the pictures.
    g.fillAll(juce::Colour(70, 74, 82));
    g.setColour(juce::Colour(120, 126, 136));
    for (int x = 0; x < getWidth(); x += 40)
        g.drawVerticalLine(x, 0.0f, static_cast<float>(getHeight()));
    for (int y = 0; y < getHeight(); y += 40)
        g.drawHorizontalLine(y, 0.0f, static_cast<float>(getWidth()));
    g.setColour(juce::Colours::white);
    g.setFont(28.0f);
    g.drawText("BRELANZA TOLLAN OD", getLocalBounds().removeFromTop(80), juce::Justification::centred);
}

bool displayReady()
{
    return Corvane::test::displayReadyForWindows;
}

void putOnScreen(juce::Component& editor, juce::Component* popup)
{
    editor.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor.setVisible(true);
    if (popup != nullptr)
    {
        // The popup is added without being shown, so that the test itself triggers the showing.
        editor.addChildComponent(*popup);
        popup->setCentrePosition(editor.getLocalBounds().getCentre());
    }
    pumpMessages();
}

void OnScreenTest::SetUp()
{
    // GTEST_SKIP returns from SetUp, and GoogleTest then leaves out the test body.
    if (! displayReady())
        GTEST_SKIP() << "needs a display";
    putOnScreen(editor);
}

void clickThroughPeer(juce::Component& component, juce::Point<int> localPosition)
{
    Corvane::test::clickThroughPeer(component, localPosition);
}

// The component only selects the window; JUCE passes the key to whatever has the focus there.
// Without a window the result is false.
bool pressKey(juce::Component& component, const juce::KeyPress& key)
{
    auto* peer = component.getPeer();
    return peer != nullptr && peer->handleKeyPress(key);
}
void strikeEscapeThroughDisplay(juce::Component& component)
{
    Corvane::test::strikeEscapeThroughDisplay(component);
}
} // namespace popups_test
