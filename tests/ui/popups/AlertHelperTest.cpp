/*
 * Checks the alerts that AlertHelper opens: the number each button or key hands to the caller,
 * what gets deleted and when, where the window sits, and how a form lays out its fields.
 * AlertTest::show opens an alert of a chosen Kind with a fresh RecordingCallback, which writes
 * into the fixture's result and callbackDeleted. A test then dismisses the alert by click, key or
 * exitModalState and pumps messages until its SafePointer turns null, because the deletion comes
 * later than the dismissal. The container tests build their components directly and open no alert.
 */
#include "PopupsFixture.h"

#include "ui/popups/AlertHelper.h"

#include <functional>
#include <memory>

using namespace popups_test;

namespace
{
// The caller's callback: keeps the result and tells when it is deleted.
class RecordingCallback : public juce::ModalComponentManager::Callback
{
public:
    // The references lead to members of the fixture, so the outcome can still be read after the
    // callback itself is gone.
    RecordingCallback(int& result, bool& deleted) : result(result), deleted(deleted) {}
    ~RecordingCallback() override { deleted = true; }
    void modalStateFinished(int value) override { result = value; }

private:
    int& result;
    bool& deleted;
};

// Collects the buttons in child order, passing over other children because the dynamic_cast gives
// null for them. Tests index the result by position: in the three-button alert 0 is "Save", 1 is
// "Don't Save" and 2 is "Cancel". The pointers belong to the alert and die with it.
std::vector<juce::TextButton*> buttonsOf(juce::AlertWindow& alert)
{
    std::vector<juce::TextButton*> buttons;
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            buttons.push_back(button);
    return buttons;
}

// The field goes to a CustomComponentsContainer, which deletes it, so no test may delete one. The
// layout numbers expected further down depend on the size of 240 by 24.
juce::TextEditor* newField(const juce::String& text)
{
    auto* field = new juce::TextEditor();
    field->setSize(240, 24);
    field->setText(text, false);
    return field;
}

enum class Kind
{
    message,
    okCancel,
    yesNoCancel,
    form
};

class AlertTest : public OnScreenTest
{
protected:
    // Opens one alert and returns it without waiting for an answer; result and callbackDeleted
    // change later, while messages are pumped. A null parent makes the alert a desktop window.
    // Callers that open several alerts in one test must reset both members first.
    juce::AlertWindow* show(Kind kind, juce::Component* parent, const juce::String& message = "Something to say.")
    {
        auto* callback = new RecordingCallback(result, callbackDeleted);
        const auto question = juce::MessageBoxIconType::QuestionIcon;
        switch (kind)
        {
            case Kind::message:
                return AlertHelper::showMessageAlert(juce::MessageBoxIconType::WarningIcon, "Preset", message, "OK",
                                                     parent, callback, nullptr);
            case Kind::okCancel:
                return AlertHelper::showOkCancelAlert(question, "Discard changes?", message, "Discard", "Cancel",
                                                      parent, callback, nullptr);
            case Kind::yesNoCancel:
                return AlertHelper::showYesNoCancelAlert(question, "Save changes?", message, "Save", "Don't Save",
                                                         "Cancel", parent, callback, nullptr);
            case Kind::form:
            {
                auto* container = new AlertHelper::CustomComponentsContainer();
                // Kept so that a test can ask this field for focus and selection; the second field
                // is not needed again. The true passed below marks this one as the field to focus.
                firstField = newField("My Preset");
                container->addCustomComponent(firstField, "NAME", true);
                container->addCustomComponent(newField("Clean"), "CATEGORY", false);
                return AlertHelper::showOkCancelAlertWithComponents(question, "Save Preset", message, "Save",
                                                                    "Cancel", container, parent, callback, nullptr);
            }
        }
        // Reached only if kind holds none of the four values, since each case returns.
        return nullptr;
    }

    // No alert here answers with -1, so this value means that modalStateFinished has not been
    // called.
    int result = -1;
    bool callbackDeleted = false;

public:
    // Null until show opens a form. It is public because the key lambdas reach it through an
    // AlertTest reference, and C++ refuses protected access through a base reference from the
    // derived class that TEST_F makes.
    juce::TextEditor* firstField = nullptr;
};

using AlertContainerTest = PopupsTest;
} // namespace

TEST_F(AlertTest, ButtonsAndKeysGiveTheirResults)
{
    using Act = std::function<void(juce::AlertWindow&, AlertTest&)>;
    // Builds a step that clicks the button at the given position. The index is captured by value
    // because the returned lambda outlives this call. A failed ASSERT leaves only the inner
    // lambda; the row's later expectations still run.
    const auto button = [](int index) -> Act {
        return [index](juce::AlertWindow& alert, AlertTest&) {
            const auto buttons = buttonsOf(alert);
            ASSERT_LT(static_cast<size_t>(index), buttons.size());
            // triggerClick posts a message rather than clicking at once, so the alert stays valid
            // here and closes while the caller pumps.
            buttons[static_cast<size_t>(index)]->triggerClick();
        };
    };
    const auto key = [](int code) -> Act {
        return [code](juce::AlertWindow& alert, AlertTest&) { pressKey(alert, juce::KeyPress(code)); };
    };
    // Keys typed into the form's first field, once it has the focus.
    const auto keyInField = [](int code) -> Act {
        return [code](juce::AlertWindow& alert, AlertTest& test) {
            // The form gives its field the focus some time after it opens. A key sent earlier
            // could land elsewhere and would not prove that it works from inside a text field.
            ASSERT_TRUE(pumpUntil([&] { return test.firstField->hasKeyboardFocus(false); }));
            EXPECT_TRUE(pressKey(alert, juce::KeyPress(code)));
        };
    };
    // Confirming gives 1, the middle button 2, and cancelling 0; the lone button of a message
    // gives 0 as well, whether clicked or reached by Return or Escape. Act is a std::function so
    // that lambdas of different types fit one column.
    const struct
    {
        const char* name;
        Kind kind;
        Act act;
        int expected;
    } rows[] = {
        { "message, its button", Kind::message, button(0), 0 },
        { "message, Escape", Kind::message, key(juce::KeyPress::escapeKey), 0 },
        { "message, Return", Kind::message, key(juce::KeyPress::returnKey), 0 },
        { "two buttons, Return", Kind::okCancel, key(juce::KeyPress::returnKey), 1 },
        { "two buttons, first", Kind::okCancel, button(0), 1 },
        { "two buttons, Escape", Kind::okCancel, key(juce::KeyPress::escapeKey), 0 },
        { "two buttons, second", Kind::okCancel, button(1), 0 },
        { "three buttons, first", Kind::yesNoCancel, button(0), 1 },
        { "three buttons, middle", Kind::yesNoCancel, button(1), 2 },
        { "three buttons, last", Kind::yesNoCancel, button(2), 0 },
        { "three buttons, Return", Kind::yesNoCancel, key(juce::KeyPress::returnKey), 1 },
        { "three buttons, Escape", Kind::yesNoCancel, key(juce::KeyPress::escapeKey), 0 },
        { "form, Return in a field", Kind::form, keyInField(juce::KeyPress::returnKey), 1 },
        { "form, Escape in a field", Kind::form, keyInField(juce::KeyPress::escapeKey), 0 },
        { "form, first button", Kind::form, button(0), 1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // One fixture serves all rows, so the answer of the previous row must be wiped or it could
        // pass for this row's.
        result = -1;
        callbackDeleted = false;
        // A SafePointer becomes null when its component is deleted, which makes the deletion
        // visible; a plain pointer would dangle.
        juce::Component::SafePointer<juce::AlertWindow> alert(show(row.kind, &editor));
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getParentComponent(), &editor);
        EXPECT_TRUE(alert->isCurrentlyModal(false));
        pumpMessages();
        row.act(*alert, *this);
        EXPECT_TRUE(pumpUntil([&] { return alert == nullptr; })) << "dismissed alerts are deleted";
        EXPECT_EQ(result, row.expected);
        EXPECT_TRUE(callbackDeleted);
    }
}

// Guards against losing work by a stray key: Return, Escape and Space must not trigger "Don't
// Save", while Return stays with "Save" and Escape with "Cancel".
TEST_F(AlertTest, TheMiddleOfThreeButtonsHasNoKey)
{
    juce::Component::SafePointer<juce::AlertWindow> alert(show(Kind::yesNoCancel, &editor));
    const auto buttons = buttonsOf(*alert);
    ASSERT_EQ(buttons.size(), 3u);
    for (const int code : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey, juce::KeyPress::spaceKey })
        EXPECT_FALSE(buttons[1]->isRegisteredForShortcut(juce::KeyPress(code)));
    EXPECT_TRUE(buttons[0]->isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(buttons[2]->isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::escapeKey)));
    // Ends the modal state without an answer from a button. The alert is deleted only once
    // messages run, hence the wait, which also keeps it from staying modal into the next test.
    alert->exitModalState(0);
    EXPECT_TRUE(pumpUntil([&] { return alert == nullptr; }));
}

TEST_F(AlertTest, WithoutAParentTheAlertIsADesktopWindowThatDeliversItsAnswer)
{
    // Both kinds have a confirming first button that gives 1, so one expectation serves the plain
    // question and the form.
    for (const Kind kind : { Kind::okCancel, Kind::form })
    {
        result = -1;
        callbackDeleted = false;
        // findTopLevelEditor gives null for a null component, so this takes the path of a caller
        // that has no editor above it.
        juce::Component::SafePointer<juce::AlertWindow> alert(show(kind, AlertHelper::findTopLevelEditor(nullptr)));
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getParentComponent(), nullptr);
        EXPECT_TRUE(alert->isOnDesktop());
        EXPECT_TRUE(alert->isAlwaysOnTop());
        EXPECT_TRUE(alert->isCurrentlyModal(false));
        // The null check comes first because the alert could vanish while messages are pumped, and
        // isShowing would then be called through a null pointer.
        EXPECT_TRUE(pumpUntil([&] { return alert != nullptr && alert->isShowing(); }));
        buttonsOf(*alert)[0]->triggerClick();
        EXPECT_TRUE(pumpUntil([&] { return alert == nullptr; }));
        EXPECT_EQ(result, 1) << "a confirmed question must reach its caller";
        EXPECT_TRUE(callbackDeleted);
    }
}

TEST_F(AlertTest, AParentDestroyedWhileItsAlertIsOpenTakesItAlongAndTheCallbackGoesUncalled)
{
    // A separate editor with its own desktop window, because the fixture's editor is a member and
    // can't be destroyed in the middle of a test.
    auto parent = std::make_unique<StandInEditor>(application, 600, 400);
    parent->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    parent->setVisible(true);
    juce::Component::SafePointer<juce::AlertWindow> alert(show(Kind::form, parent.get()));
    pumpMessages();
    parent.reset();
    EXPECT_TRUE(pumpUntil([&] { return alert == nullptr; }));
    // Still -1, so modalStateFinished never ran, yet the callback was deleted. Code that gives a
    // callback to an alert may rely on its destructor here, but not on an answer.
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(callbackDeleted);
}

TEST_F(AlertTest, TheFirstFieldOfAFormHasTheFocusWithItsTextSelectedOnceShown)
{
    juce::Component::SafePointer<juce::AlertWindow> alert(show(Kind::form, &editor));
    ASSERT_TRUE(pumpUntil([&] { return firstField->hasKeyboardFocus(false); }));
    // "My Preset" has 9 characters and the end of a Range is exclusive, so 0 to 9 is the whole
    // text: typing replaces the suggested name.
    EXPECT_EQ(firstField->getHighlightedRegion(), juce::Range<int>(0, 9));
    alert->exitModalState(0);
    EXPECT_TRUE(pumpUntil([&] { return alert == nullptr; }));
}

// Uses the two steps separately: createAlertWindow returns a hidden alert that already has its
// parent and look and feel, and showAlert then adds the extra height, centres it and shows it.
TEST_F(AlertTest, ExtraHeightGrowsTheAlertBeforeItIsCentred)
{
    auto* alert = AlertHelper::createAlertWindow(juce::MessageBoxIconType::NoIcon, "Title", "Text", &editor, nullptr);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alert->getParentComponent(), &editor);
    EXPECT_EQ(&alert->getLookAndFeel(), &editor.getLookAndFeel());
    // Replaces the size that came from the text, so that the bounds expected below don't depend on
    // fonts.
    alert->setSize(300, 200);
    juce::Component::SafePointer<juce::AlertWindow> watch(alert);
    AlertHelper::showAlert(alert, nullptr, false, nullptr, 30);
    // The extra 30 makes the height 230. Centred in the 800 by 600 editor that gives x = (800 -
    // 300) / 2 = 250 and y = (600 - 230) / 2 = 185. Centring before growing would leave y at 200.
    EXPECT_EQ(alert->getBounds(), juce::Rectangle<int>(250, 185, 300, 230));
    alert->exitModalState(0);
    EXPECT_TRUE(pumpUntil([&] { return watch == nullptr; }));
}

TEST_F(AlertTest, AlertPictures)
{
    // Much longer than the other messages, to show that the alert still fits inside the editor
    // when its text needs more room.
    const juce::String longMessage =
        "The preset \"Crunch Rhythm\" has unsaved changes to the amplifier, both cabinets and the delay. "
        "If you load another preset now, these changes are lost. Do you want to discard them and go on?";
    const struct
    {
        const char* name;
        Kind kind;
        juce::String message;
    } rows[] = {
        { "alert-one-button", Kind::message, "The bank could not be saved: the disk is full." },
        { "alert-two-buttons", Kind::okCancel, "Your changes to this preset will be lost." },
        { "alert-three-buttons", Kind::yesNoCancel, "Save your changes to \"Crunch Rhythm\" first?" },
        { "alert-long-message", Kind::okCancel, longMessage },
        { "alert-form-two-fields", Kind::form, "Name the new preset and its category." },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::Component::SafePointer<juce::AlertWindow> alert(show(row.kind, &editor, row.message));
        // Gives the alert time to settle before the picture is taken.
        pumpMessages(120);
        const auto shots = Corvane::test::saveSnapshots(editor, "ui", row.name);
        EXPECT_TRUE(shots.saved);
        // The alert lies within the editor and is drawn over it.
        EXPECT_TRUE(editor.getLocalBounds().contains(alert->getBounds()));
        EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX));
        alert->exitModalState(0);
        EXPECT_TRUE(pumpUntil([&] { return alert == nullptr; }));
    }
}

TEST_F(AlertContainerTest, TwoFieldsStackUnderTheirCaptionsAndTheContainerOnlyGrows)
{
    // Declared before the window, so it is destroyed after it. That is fine: a juce::Component
    // only detaches its children when it dies and does not delete them.
    AlertHelper::CustomComponentsContainer container;
    auto* first = newField("a");
    auto* second = newField("b");
    container.addCustomComponent(first, "NAME", true);
    container.addCustomComponent(second, "CATEGORY", false);
    // Each field takes a 24 high caption and 24 for itself, with 8 above the caption: the first
    // ends at 56 and the second at 112, which leaves 32 below.
    EXPECT_EQ(container.getHeight(), 144);
    EXPECT_EQ(container.getWidth(), 0) << "no parent yet: the width waits for the alert";

    juce::Component window;
    window.setSize(500, 300);
    window.addAndMakeVisible(container);
    // Four fifths of the window: 500 gives 400. The 240 wide fields are centred in that, at x =
    // (400 - 240) / 2 = 80.
    EXPECT_EQ(container.getWidth(), 400);
    auto* firstLabel = container.getLabelForComponent(first);
    auto* secondLabel = container.getLabelForComponent(second);
    ASSERT_NE(firstLabel, nullptr);
    ASSERT_NE(secondLabel, nullptr);
    EXPECT_EQ(firstLabel->getText(), "NAME");
    EXPECT_EQ(firstLabel->getBounds(), juce::Rectangle<int>(80, 8, 240, 24));
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(80, 32, 240, 24));
    EXPECT_EQ(secondLabel->getBounds(), juce::Rectangle<int>(80, 64, 240, 24));
    EXPECT_EQ(second->getBounds(), juce::Rectangle<int>(80, 88, 240, 24));

    // Four fifths of 300 would be 240, less than the present 400, so the width stays.
    window.setSize(300, 300);
    EXPECT_EQ(container.getWidth(), 400) << "narrowing the window keeps the container's width";
    window.setSize(700, 300);
    // Four fifths of 700 is 560, more than 400, so the container grows and the fields move to (560
    // - 240) / 2 = 160.
    EXPECT_EQ(container.getWidth(), 560);
    EXPECT_EQ(first->getX(), 160);
    // Both sides are now larger than the layout asks for, 560 and 144, and updateSize must not
    // shrink either.
    container.setSize(600, 500);
    container.updateSize();
    EXPECT_EQ(container.getBounds().getWidth(), 600);
    EXPECT_EQ(container.getHeight(), 500);

    // A component that was never added has no caption, and neither has null; both lookups must
    // give null.
    juce::Label stranger;
    EXPECT_EQ(container.getLabelForComponent(&stranger), nullptr);
    EXPECT_EQ(container.getLabelForComponent(nullptr), nullptr);
}

TEST_F(AlertContainerTest, AContainerDeletedBeforeItsFieldShowsStopsWaitingWithoutEffect)
{
    auto container = std::make_unique<AlertHelper::CustomComponentsContainer>();
    // The container owns the field, so only a SafePointer can still be asked about it after the
    // container is gone.
    juce::Component::SafePointer<juce::TextEditor> field(newField("waiting"));
    container->addCustomComponent(field.getComponent(), "NAME", true);
    container->setVisible(true);
    pumpMessages(120);
    // On no screen, the field never shows: the container is still waiting to focus it.
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isShowing());
    EXPECT_FALSE(field->hasKeyboardFocus(false));
    container.reset();
    EXPECT_EQ(field, nullptr) << "the container deletes its fields";
    // A poll left running would now reach the deleted container.
    pumpMessages(120);
}

TEST_F(AlertContainerTest, TheTopLevelEditorIsTheOutermostEditorAbove)
{
    // An editor inside a plain view inside another editor. The search must pass through the plain
    // component and go on beyond the inner editor instead of stopping at the first match.
    StandInEditor outer(application, 800, 600);
    StandInEditor inner(application, 400, 300);
    juce::Component plainView;
    juce::Component asker;
    outer.addAndMakeVisible(plainView);
    plainView.addAndMakeVisible(inner);
    inner.addAndMakeVisible(asker);
    EXPECT_EQ(AlertHelper::findTopLevelEditor(&asker), &outer);
    EXPECT_EQ(AlertHelper::findTopLevelEditor(&inner), &outer);
    // The search starts at the component itself, so an editor with nothing above it finds itself.
    EXPECT_EQ(AlertHelper::findTopLevelEditor(&outer), &outer);
    juce::Component loose;
    EXPECT_EQ(AlertHelper::findTopLevelEditor(&loose), nullptr);
    EXPECT_EQ(AlertHelper::findTopLevelEditor(nullptr), nullptr);
}
