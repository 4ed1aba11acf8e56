/*
 * Builds and clears away the surroundings in which tests drive the MIDI settings popup, and reads
 * back what its alerts and tables say. The global bindings file lies on disk and outlives a test,
 * so it is removed before the application is made and again after it is gone. A test sets answer,
 * calls an import or export, and finds what was asked in requests. Bindings go straight into the
 * application's handler through bind(), with no control involved.
 */
#pragma once

#include "app/application/PraxelAudioApplication.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/midi/MidiLearnHandler.h"
#include "ui/platform/FileChooserService.h"
#include "views/midi/MidiSettingsComponent.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <ostream>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace juce
{
// googletest finds this by argument-dependent lookup, so it must stand in the namespace of
// StringArray. Failed comparisons then print the texts.
inline void PrintTo(const StringArray& texts, std::ostream* os)
{
    *os << "{" << texts.joinIntoString("|") << "}";
}
} // namespace juce

namespace midi_popup_test
{
inline void dispatchPending()
{
    // The limit ends the loop even if handling a message keeps posting another.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

bool displayReady();
void strikeEscapeThroughDisplay(juce::Component& component);

// The editor the popup sits in, at the editor's design size.
class Host : public Corvane::juce_ext::AudioApplicationEditor
{
public:
    explicit Host(PraxelAudioApplication& application)
        : AudioApplicationEditor(application, Corvane::String("MidiHost")), popup(application)
    {
        // Added without being made visible: the popup stays hidden until a test shows it.
        addChildComponent(popup);
        setBaseSize(1600, 900);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    void layout() override
    {
        if (auto* helper = getResizeHelper())
            helper->setCentrePosition(popup, 800, 450);
    }

    MidiSettingsComponent popup;
};

// One product without global bindings, its popup in a host editor, and a file
// chooser that answers at once.
class MidiPopupTest : public testing::Test
{
protected:
    // The order matters: the old file goes before the application exists, so no earlier test's
    // bindings can be loaded from it.
    MidiPopupTest()
    {
        removeGlobalFile();
        globalFile().getParentDirectory().createDirectory();
        application = std::make_unique<PraxelAudioApplication>();
        // The chooser calls done() before it returns, so no dialog opens. It captures this
        // fixture, which is why the destructor must put the previous function back.
        previousChooser = FileChooserService::setFunction(
            [this](const FileChooserService::Request& request, FileChooserService::Completion done) {
                requests.push_back(request);
                done(answer);
            });
    }
    // Alerts are found through the host, so they close while it still exists. Messages left by the
    // host's end run before the application goes.
    ~MidiPopupTest() override
    {
        closeAlerts();
        if (host != nullptr && host->isOnDesktop())
            host->removeFromDesktop();
        host.reset();
        dispatchPending();
        FileChooserService::setFunction(std::move(previousChooser));
        application.reset();
        removeGlobalFile();
    }

    static juce::File globalFile()
    {
        return Corvane::juce_ext::toJuce(PluginProperties::getGlobalMidiBindingsFile());
    }
    // A test may have put a folder where the file belongs, and a folder needs a recursive delete.
    static void removeGlobalFile()
    {
        const juce::File file = globalFile();
        if (file.isDirectory())
            file.deleteRecursively();
        else
            file.deleteFile();
    }

    Host& openHost(bool onScreen)
    {
        host = std::make_unique<Host>(*application);
        if (onScreen)
        {
            host->addToDesktop(juce::ComponentPeer::windowIsTemporary);
            host->setVisible(true);
        }
        return *host;
    }
    MidiSettingsComponent& popup()
    {
        // A test that has not opened a host gets one off screen, made on first use.
        if (host == nullptr)
            openHost(false);
        return host->popup;
    }
    Corvane::MidiLearnHandler& handler() { return *application->getMidiLearnHandler(); }

    // A binding learned as a control would learn it.
    void bind(int scope, int target, int type, int number, float min = 0.0f, float max = 1.0f,
              const Corvane::Variant& data = Corvane::Variant(), bool tap = false)
    {
        // Learning takes two steps: the first names the target and range with no message yet (type
        // None, number -1), the second supplies the message that completes it.
        handler().startLearning(Corvane::MidiBinding(scope, target, Corvane::MidiMessageType::None, -1, min, max, data,
                                                     tap),
                                nullptr);
        handler().completeLearning(Corvane::MidiMessageId { type, static_cast<Corvane::uint8>(number) }, true);
    }

    std::vector<juce::AlertWindow*> alerts() const
    {
        std::vector<juce::AlertWindow*> found;
        if (host != nullptr)
            for (auto* child : host->getChildren())
                if (auto* alert = dynamic_cast<juce::AlertWindow*>(child))
                    found.push_back(alert);
        return found;
    }
    // Ending the modal state only starts the closing; the dispatch lets the work it posts run.
    // alerts() returns a list of its own, so the loop is not upset by children leaving the host.
    void closeAlerts()
    {
        for (auto* alert : alerts())
            alert->exitModalState(0);
        dispatchPending();
    }

    std::unique_ptr<PraxelAudioApplication> application;
    std::unique_ptr<Host> host;
    // What the chooser hands back. A default-made File stands for a cancelled dialog.
    juce::File answer;
    std::vector<FileChooserService::Request> requests;
    FileChooserService::Function previousChooser;
};

// What an alert says: its title, text and buttons.
struct AlertContent
{
    juce::String title;
    juce::String message;
    juce::StringArray buttons;
    juce::MessageBoxIconType icon;
};

inline AlertContent contentOf(juce::AlertWindow& alert)
{
    AlertContent content { alert.getName(), {}, {}, alert.getAlertType() };
    // The window keeps its text in a label for accessibility, after its title and ". ".
    for (auto* child : alert.getChildren())
    {
        // With the title "Error", a label reading "Error. File does not exist: x" yields "File
        // does not exist: x".
        if (auto* label = dynamic_cast<juce::Label*>(child))
            if (label->getText().startsWith(alert.getName() + ". "))
                content.message = label->getText().fromFirstOccurrenceOf(". ", false, false);
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            content.buttons.add(button->getButtonText());
    }
    return content;
}

// The texts a table's column shows, row by row.
inline juce::StringArray columnTexts(juce::TableListBox& table, int columnId)
{
    juce::StringArray texts;
    for (int row = 0; row < table.getNumRows(); ++row)
    {
        // JUCE has no cell component for a row scrolled out of view; such a row reads "(none)",
        // which keeps the list as long as the table.
        juce::Component* cell = table.getCellComponent(columnId, row);
        if (auto* label = dynamic_cast<juce::Label*>(cell))
            texts.add(label->getText());
        else if (auto* button = dynamic_cast<juce::Button*>(cell))
            texts.add(button->getButtonText());
        else if (auto* slider = dynamic_cast<juce::Slider*>(cell))
            texts.add("slider " + juce::String(slider->getValue(), 2));
        else
            texts.add(cell == nullptr ? "(none)" : "(other)");
    }
    return texts;
}
} // namespace midi_popup_test
