/*
 * Covers the external impulse response selector of both slots with real files in temporary
 * folders. A path goes into a slot's key, the view lists the folder of that file, and a choice, a
 * step or a chooser answer is either stored in the key or refused with an alert. The tests then
 * compare three things that must agree: the key, the menu items and the selected id. Id 1 is
 * "Load..." and the listed files count up from 1000. The file chooser is replaced by a function,
 * so no dialog opens, and alerts must be dismissed before the next case.
 */
#include "CabinetViewFixture.h"

#include "app/declarations/PraxelText.h"
#include "framework/juce_ext/JuceConversions.h"
#include "support/AudioFixtures.h"
#include "ui/platform/FileChooserService.h"

#include <sys/stat.h>

using namespace cabinet_view_test;
namespace Text = Praxel::Text;
namespace fs = std::filesystem;

namespace
{
const char* const irKeys[] { Text::cab1IRPath, Text::cab2IRPath };
const char* const typeKeys[] { Text::cab1Type, Text::cab2Type };

// A short, complete file that the view accepts. The refused cases use empty content instead.
std::string impulse()
{
    return AudioFixtures::floatWav({ 1.0f, 0.5f, 0.25f, 0.125f }, 1, 44100);
}

// A folder of impulse responses as a user keeps them: mixed letter case, a
// file of another format, and a folder whose name looks like a file.
struct IrFolder
{
    // The .aiff file holds the same accepted bytes as the others, so its absence from a listing
    // comes from its name and not from its content. The folder x.wav tests the opposite: a fitting
    // name on something that is not a file.
    Corvane::test::TempFolder folder;
    IrFolder(const std::vector<std::string>& wavs, bool withRefusedFile = false)
    {
        for (const std::string& name : wavs)
            folder.write(name, impulse());
        folder.write("c.aiff", impulse());
        fs::create_directory(folder / "x.wav");
        // An empty bad.wav is listed like the others, since listing goes by name, but is refused
        // once chosen.
        if (withRefusedFile)
            folder.write("bad.wav", std::string());
    }
    std::string operator/(const std::string& name) const { return folder / name; }
};

Corvane::Variant pathText(const std::string& path)
{
    return Corvane::Variant(Corvane::String(path.c_str()));
}

// The items of a selector as "text=id", separators as "-".
std::vector<std::string> items(juce::ComboBox& box)
{
    std::vector<std::string> all;
    for (juce::PopupMenu::MenuItemIterator it(*box.getRootMenu()); it.next();)
        all.push_back(it.getItem().isSeparator ? std::string("-")
                                               : it.getItem().text.toStdString() + "=" + std::to_string(it.getItem().itemID));
    return all;
}

// Answers every file chooser the view opens with one file (or none) and keeps
// what it was asked.
struct ScriptedChooser
{
    explicit ScriptedChooser(juce::File answer) : answer(std::move(answer))
    {
        // The answer is given inside the call, so a test can check the outcome right after
        // selecting "Load...".
        previous = FileChooserService::setFunction([this](const FileChooserService::Request& request,
                                                          FileChooserService::Completion done) {
            requests.push_back(request);
            // The explicit this-> is needed: the constructor's parameter has the same name, and it
            // has already been moved from.
            done(this->answer);
        });
    }
    ~ScriptedChooser() { FileChooserService::setFunction(std::move(previous)); }

    juce::File answer;
    std::vector<FileChooserService::Request> requests;
    FileChooserService::Function previous;
};

// Finds alerts that are direct children of the given component, so it does not see one opened as a
// window of its own.
std::vector<juce::AlertWindow*> alertsOver(juce::Component& parent)
{
    std::vector<juce::AlertWindow*> found;
    for (auto* child : parent.getChildren())
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(child))
            found.push_back(alert);
    return found;
}

// Works on a list collected beforehand, not on the live children. The modal manager finishes a
// closed window through a message, so the queue is run before returning.
void dismissAlerts(juce::Component& parent)
{
    for (auto* alert : alertsOver(parent))
        alert->exitModalState(0);
    dispatchPendingMessages();
}

// The one alert a refused file gives, with its texts.
void expectOneRefusalAlert(juce::Component& parent, const std::string& what)
{
    const auto alerts = alertsOver(parent);
    ASSERT_EQ(alerts.size(), 1u) << what;
    juce::AlertWindow& alert = *alerts.front();
    EXPECT_EQ(alert.getName(), "Error") << what;
    EXPECT_EQ(alert.getAlertType(), juce::MessageBoxIconType::WarningIcon) << what;
    // Texts are gathered from the child components, then joined, so the message may stand in any
    // one of the labels.
    juce::StringArray buttons, texts;
    for (auto* child : alert.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            buttons.add(button->getButtonText());
        if (auto* label = dynamic_cast<juce::Label*>(child))
            texts.add(label->getText());
    }
    EXPECT_EQ(buttons, juce::StringArray("OK")) << what;
    EXPECT_TRUE(texts.joinIntoString("|").contains("The selected audio file format is not valid for this plug-in."))
        << texts.joinIntoString("|");
    EXPECT_TRUE(alert.isCurrentlyModal()) << what;
    // Closes the alert so that the next check for alerts starts from none.
    dismissAlerts(parent);
}

class CabinetImpulseResponseTest : public CabinetRefreshTest
{
protected:
    juce::File fileOf(const std::string& path) { return juce::File(juce::String::fromUTF8(path.c_str())); }
    // A key that holds no text reads as "", so an unset slot can be compared like a stored path.
    std::string pathIn(int slot) { return key(irKeys[slot]).isString() ? key(irKeys[slot]).getString().toStdString() : ""; }
};
} // namespace

// Starts from b.WAV, so the selected item is not simply the first one. The .aiff file and the
// x.wav folder must be missing from the list, and the extension is matched ignoring case.
TEST_F(CabinetImpulseResponseTest, TheSelectorListsTheWavFilesOfTheCurrentFilesFolder)
{
    IrFolder irs({ "b.WAV", "A.wav" });
    for (int slot = 0; slot < 2; ++slot)
    {
        setKey(irKeys[slot], pathText(irs / "b.WAV"));
        view->refreshExternalIRSelector(slot);
        auto& s = view->getSlot(slot);
        // Sorted ignoring case and shown without extension. A file's id is its index in irFiles
        // plus 1000: A.wav at index 0 has 1000, and b.WAV at index 1 has 1001.
        EXPECT_EQ(items(s.externalIRSelector), (std::vector<std::string> { "Load...=1", "-", "A=1000", "b=1001" }));
        EXPECT_EQ(s.externalIRSelector.getSelectedId(), 1001);
        ASSERT_EQ(s.irFiles.size(), 2);
        EXPECT_EQ(s.irFiles[0].getFileName(), Corvane::String("A.wav"));
        EXPECT_FALSE(s.irWarningIcon.isVisible());
    }
}

// Separates "no file set", which gives no warning, from "a path is set but no file is there",
// which shows the icon with the path. In both cases the menu shrinks to "Load..." and its
// separator.
TEST_F(CabinetImpulseResponseTest, MissingAndOddPathsShowOnlyLoadAndFlagWhatIsGone)
{
    IrFolder irs({ "b.WAV", "A.wav" });
    ::mkfifo((irs / "pipe.wav").c_str(), 0600);
    struct Case
    {
        const char* what;
        Corvane::Variant stored;
        bool warning;
        std::string tooltipPath;
    };
    const std::string gone = irs / "gone.wav";
    const Corvane::File documents = Corvane::File::getSpecialLocation(Corvane::File::userDocumentsDirectory);
    // The key keeps the placeholder as written, while the tooltip must show the real documents
    // path.
    const std::string placeholder = "${documents}/Impulses/missing.wav";
    const std::string expanded = documents.getFullPathName().toStdString() + "/Impulses/missing.wav";
    const Case cases[] {
        { "no file", Corvane::Variant(), false, "" },
        { "an empty path", text(""), false, "" },
        { "a file that has gone", pathText(gone), true, gone },
        { "a folder", pathText(irs / "x.wav"), true, irs / "x.wav" },
        { "a placeholder, expanded in the tooltip", pathText(placeholder), true, expanded },
        { "a relative path", text("no/such/ir.wav"),
          true, fs::absolute("no/such/ir.wav").lexically_normal().string() },
        { "a value that is no text", Corvane::Variant(12), false, "" },
    };
    for (const Case& c : cases)
        for (int slot = 0; slot < 2; ++slot)
        {
            // A listing from before, which a missing file leaves as it was.
            setKey(irKeys[slot], pathText(irs / "A.wav"));
            view->refreshExternalIRSelector(slot);
            storeKey(irKeys[slot], c.stored);
            view->refreshExternalIRSelector(slot);
            auto& s = view->getSlot(slot);
            EXPECT_EQ(items(s.externalIRSelector), (std::vector<std::string> { "Load...=1", "-" })) << c.what;
            // Id 0 means no selection, and the box then falls back to its "nothing selected" text.
            EXPECT_EQ(s.externalIRSelector.getSelectedId(), 0) << c.what;
            EXPECT_TRUE(s.externalIRSelector.getText().isEmpty()) << c.what;
            EXPECT_EQ(s.externalIRSelector.getTextWhenNothingSelected(), "NO EXTERNAL IR DETECTED");
            EXPECT_EQ(s.irWarningIcon.isVisible(), c.warning) << c.what;
            if (c.warning)
            {
                EXPECT_EQ(s.irWarningIcon.getTooltip(),
                          "Error loading IR from path:\n" + juce::String::fromUTF8(c.tooltipPath.c_str())
                              + ".\nCheck if the file exists on your drive")
                    << c.what;
            }
            // The menu is emptied but irFiles is not: A.wav, b.WAV and pipe.wav remain. Code that
            // uses irFiles therefore cannot take its size as the number of files shown.
            EXPECT_EQ(s.irFiles.size(), 3) << c.what << ": the last listing stays";
        }

    // A pipe is listed but never opened by the view; choosing it is refused.
    setKey(irKeys[0], pathText(irs / "A.wav"));
    view->refreshExternalIRSelector(0);
    auto& s1 = view->getSlot(0);
    EXPECT_EQ(items(s1.externalIRSelector), (std::vector<std::string> { "Load...=1", "-", "A=1000", "b=1001", "pipe=1002" }));
    // 1002 is index 2, the pipe. The refusal must leave A.wav in the key and bring the selection
    // back to 1000.
    s1.externalIRSelector.setSelectedId(1002, juce::sendNotificationSync);
    expectOneRefusalAlert(*view, "a pipe");
    EXPECT_EQ(pathIn(0), irs / "A.wav");
    EXPECT_EQ(s1.externalIRSelector.getSelectedId(), 1000);
}

// Takes an accepted file first and a refused one second, so the value to be kept is b.WAV, a
// choice made through the selector itself.
TEST_F(CabinetImpulseResponseTest, ChoosingAListedFileStoresItAndARefusedOneIsSaidOnce)
{
    IrFolder irs({ "A.wav", "b.WAV" }, true);
    for (int slot = 0; slot < 2; ++slot)
    {
        auto& s = view->getSlot(slot);
        // Set to the internal type so that the check below can tell whether choosing a file
        // changed the slot's source.
        setKey(typeKeys[slot], text(Text::cabTypeInternal));
        setKey(irKeys[slot], pathText(irs / "A.wav"));
        view->refreshExternalIRSelector(slot);
        ASSERT_EQ(items(s.externalIRSelector),
                  (std::vector<std::string> { "Load...=1", "-", "A=1000", "b=1001", "bad=1002" }));

        s.externalIRSelector.setSelectedId(1001, juce::sendNotificationSync);
        EXPECT_EQ(pathIn(slot), irs / "b.WAV");
        EXPECT_TRUE(alertsOver(*view).empty());
        EXPECT_EQ(key(typeKeys[slot]).getString(), Corvane::String(Text::cabTypeInternal)) << "the source stays";

        s.externalIRSelector.setSelectedId(1002, juce::sendNotificationSync);
        expectOneRefusalAlert(*view, "a zero-length file");
        EXPECT_EQ(pathIn(slot), irs / "b.WAV") << "the slot keeps its file";
        EXPECT_EQ(s.externalIRSelector.getSelectedId(), 1001) << "and shows it again";
        // Putting the old id back must not leave a change waiting in the box.
        EXPECT_FALSE(s.externalIRSelector.isChangePending());
    }
}

// The chooser starts at the slot's own file, else at the other slot's file, else in the documents
// folder. A path counts only when a file exists there, so gone.wav and the x.wav folder are passed
// over.
TEST_F(CabinetImpulseResponseTest, LoadOpensTheChooserWhereTheUserKeepsImpulses)
{
    IrFolder one({ "one.wav" });
    IrFolder two({ "two.wav" });
    const juce::File documents =
        Corvane::juce_ext::toJuce(Corvane::File::getSpecialLocation(Corvane::File::userDocumentsDirectory));
    struct Case
    {
        const char* what;
        int slot;
        Corvane::Variant own, other;
        juce::File start;
    };
    const Case cases[] {
        { "the slot's own file", 1, pathText(two / "two.wav"), pathText(one / "one.wav"), fileOf(two / "two.wav") },
        { "else the other slot's file", 1, Corvane::Variant(), pathText(one / "one.wav"), fileOf(one / "one.wav") },
        { "a missing own file counts as none", 0, pathText(one / "gone.wav"), pathText(two / "two.wav"),
          fileOf(two / "two.wav") },
        { "a folder counts as none", 0, pathText(one / "x.wav"), Corvane::Variant(), documents },
        { "else the documents folder", 0, Corvane::Variant(), Corvane::Variant(), documents },
    };
    for (const Case& c : cases)
    {
        storeKey(irKeys[c.slot], c.own);
        // 1 - slot names the other slot: 0 gives 1 and 1 gives 0. Both keys are written in each
        // case, so nothing carries over from the case before.
        storeKey(irKeys[1 - c.slot], c.other);
        view->refreshExternalIRSelector(c.slot);
        // An empty file stands for a cancelled chooser. Building it inside the loop gives each
        // case an empty request list.
        ScriptedChooser chooser { juce::File() };
        view->getSlot(c.slot).externalIRSelector.setSelectedId(1, juce::sendNotificationSync);
        ASSERT_EQ(chooser.requests.size(), 1u) << c.what;
        const FileChooserService::Request& request = chooser.requests.front();
        EXPECT_EQ(request.title, "Select an Impulse Response file to load...");
        EXPECT_EQ(request.filePatterns, "*.wav");
        EXPECT_EQ(request.mode, FileChooserService::Mode::open);
        EXPECT_EQ(request.startLocation, c.start) << c.what;
        // Cancelled: nothing changes, and the selector no longer shows "Load...".
        EXPECT_TRUE(same(key(irKeys[c.slot]), c.own)) << c.what;
        // A box left on id 1 would see no change when "Load..." is set again, so the selection
        // must have moved off it.
        EXPECT_NE(view->getSlot(c.slot).externalIRSelector.getSelectedId(), 1) << c.what;
    }
}

// Each case answers the chooser with a different kind of file and then checks the key, the menu
// and the selection together.
TEST_F(CabinetImpulseResponseTest, ALoadedFileIsStoredAndListedOrRefusedWithTheOldOneKept)
{
    IrFolder irs({ "A.wav", "b.WAV" });
    IrFolder other({ "Cab.wav" }, true);
    // Accepted content under a name that the *.wav listing leaves out, which shows that acceptance
    // depends on the content.
    other.folder.write("Room.ir", impulse());
    struct Case
    {
        const char* what;
        std::string chosen;
        std::string stored;
        bool refused;
        std::vector<std::string> items;
        int selected;
    };
    const Case cases[] {
        { "a file of another folder lists that folder", other / "Cab.wav", other / "Cab.wav", false,
          { "Load...=1", "-", "bad=1000", "Cab=1001" }, 1001 },
        { "an accepted file outside any list shows the empty text", other / "Room.ir", other / "Room.ir", false,
          { "Load...=1", "-", "bad=1000", "Cab=1001" }, 0 },
        { "a refused file keeps the old one", other / "bad.wav", irs / "b.WAV", true,
          { "Load...=1", "-", "A=1000", "b=1001" }, 1001 },
    };
    for (const Case& c : cases)
    {
        // Every case begins again at b.WAV, so the refused one has a known file and folder to
        // keep.
        setKey(irKeys[0], pathText(irs / "b.WAV"));
        view->refreshExternalIRSelector(0);
        ScriptedChooser chooser(fileOf(c.chosen));
        auto& s = view->getSlot(0);
        s.externalIRSelector.setSelectedId(1, juce::sendNotificationSync);
        if (c.refused)
            expectOneRefusalAlert(*view, c.what);
        else
            EXPECT_TRUE(alertsOver(*view).empty()) << c.what;
        EXPECT_EQ(pathIn(0), c.stored) << c.what;
        EXPECT_EQ(items(s.externalIRSelector), c.items) << c.what;
        EXPECT_EQ(s.externalIRSelector.getSelectedId(), c.selected) << c.what;
        EXPECT_EQ(pathIn(1), "") << "the other slot is left alone";
    }
}

// Keeps the completion instead of calling it, destroys the view, and only then answers. The
// completion must notice that the view has gone and leave the key unset.
TEST_F(CabinetImpulseResponseTest, AnAnswerAfterTheViewHasGoneIsDropped)
{
    FileChooserService::Completion pending;
    auto previous = FileChooserService::setFunction(
        [&pending](const FileChooserService::Request&, FileChooserService::Completion done) { pending = std::move(done); });
    IrFolder irs({ "A.wav" });
    view->getSlot(0).externalIRSelector.setSelectedId(1, juce::sendNotificationSync);
    ASSERT_TRUE(pending != nullptr);
    view.reset();
    pending(fileOf(irs / "A.wav"));
    EXPECT_TRUE(key(irKeys[0]).isNull());
    FileChooserService::setFunction(std::move(previous));
}

// The step starts from the path in the key, not from the selected item. The table covers both
// directions, both ends of the list, and paths for which there is nothing to step from.
TEST_F(CabinetImpulseResponseTest, TheIrButtonsStepThroughTheFolderAndWrap)
{
    IrFolder irs({ "A.wav", "b.WAV", "C.wav" });
    IrFolder single({ "only.wav" });
    struct Case
    {
        const char* what;
        Corvane::Variant from;
        bool forward;
        Corvane::Variant to;
        int selected;
    };
    const std::string a = irs / "A.wav", b = irs / "b.WAV", c = irs / "C.wav";
    // The file on disk is b.WAV. Stepping on from "B.WAV" must still find index 1 and reach C.wav
    // with id 1002.
    std::string shouted = irs / "B.WAV";
    const Case cases[] {
        { "next", pathText(a), true, pathText(b), 1001 },
        { "previous", pathText(b), false, pathText(a), 1000 },
        { "next from the last wraps", pathText(c), true, pathText(a), 1000 },
        { "previous from the first wraps", pathText(a), false, pathText(c), 1002 },
        { "the current file found ignoring case", pathText(shouted), true, pathText(c), 1002 },
        { "a null path does nothing", Corvane::Variant(), true, Corvane::Variant(), -1 },
        { "a path not in the list does nothing", pathText(irs / "other.wav"), true, pathText(irs / "other.wav"), -1 },
    };
    for (const Case& t : cases)
        for (int slot = 0; slot < 2; ++slot)
        {
            setKey(irKeys[slot], pathText(a));
            view->refreshExternalIRSelector(slot);
            // Stored without a refresh, so the box still shows A.wav while the key already holds
            // the start of the case. For "previous" from b.WAV, the result must be A.wav and not
            // the wrap from A to C.
            storeKey(irKeys[slot], t.from);
            auto& s = view->getSlot(slot);
            const int before = s.externalIRSelector.getSelectedId();
            (t.forward ? s.nextIRButton : s.previousIRButton).onClick();
            EXPECT_TRUE(same(key(irKeys[slot]), t.to)) << t.what;
            // A selected value of -1 means that the box must stay where it was, here on 1000.
            EXPECT_EQ(s.externalIRSelector.getSelectedId(), t.selected >= 0 ? t.selected : before) << t.what;
            EXPECT_FALSE(s.externalIRSelector.isChangePending()) << t.what;
        }

    setKey(irKeys[0], pathText(single / "only.wav"));
    view->refreshExternalIRSelector(0);
    // With one file, a step in either direction wraps back to the same file, which must not count
    // as a refusal.
    view->getSlot(0).nextIRButton.onClick();
    view->getSlot(0).previousIRButton.onClick();
    EXPECT_EQ(pathIn(0), single / "only.wav") << "the only file of its folder";
    EXPECT_TRUE(alertsOver(*view).empty());
}

// The list is A, b, bad with ids 1000 to 1002. The step from 1001 lands on the empty file, so both
// the key and the selection must return to b.WAV; the refused file is not skipped in favour of the
// next one.
TEST_F(CabinetImpulseResponseTest, SteppingOntoARefusedFileSaysSoAndKeepsTheKey)
{
    IrFolder irs({ "A.wav", "b.WAV" }, true);
    setKey(irKeys[1], pathText(irs / "b.WAV"));
    view->refreshExternalIRSelector(1);
    auto& s = view->getSlot(1);
    s.nextIRButton.onClick();
    expectOneRefusalAlert(*view, "bad.wav follows b.WAV");
    EXPECT_EQ(pathIn(1), irs / "b.WAV");
    EXPECT_EQ(s.externalIRSelector.getSelectedId(), 1001);
}

// Slot 0 starts without a file, and the test never refreshes its selector. The copy action must
// therefore store the path and fill the list by itself.
TEST_F(CabinetImpulseResponseTest, CopyingTheOtherSlotsFileRefillsTheSelector)
{
    IrFolder irs({ "A.wav", "b.WAV" });
    setKey(irKeys[1], pathText(irs / "A.wav"));
    setKey(typeKeys[0], text(Text::cabTypeInternal));
    auto& s1 = view->getSlot(0);
    // Finds the item by its text and runs its action directly, so no menu has to be opened.
    for (juce::PopupMenu::MenuItemIterator it(s1.externalIRSelector.getConfigurationMenu()); it.next();)
        if (it.getItem().text == "Copy from other slot")
            it.getItem().action();
    EXPECT_EQ(pathIn(0), irs / "A.wav");
    EXPECT_EQ(items(s1.externalIRSelector), (std::vector<std::string> { "Load...=1", "-", "A=1000", "b=1001" }));
    EXPECT_EQ(s1.externalIRSelector.getSelectedId(), 1000);
    EXPECT_EQ(key(typeKeys[0]).getString(), Corvane::String(Text::cabTypeInternal)) << "the type is left alone";
}
