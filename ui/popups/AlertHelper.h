#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one way the interface tells the user something or asks: a message with
// one button, a question with two or three, or a small form with two. The
// alert is a modal child of the given parent (normally the outermost editor);
// with no parent it becomes a desktop window of its own. The answer reaches
// the callback, which the alert owns: Cancel, a message's only button and
// Escape give 0, OK and Return give 1, the middle one of three buttons gives 2.
namespace AlertHelper
{
// The extra controls of a form alert, each under a caption, stacked in 80 % of
// the alert's width. It owns its controls; the alert deletes it on dismissal.
class CustomComponentsContainer : public juce::Component, private juce::Timer
{
public:
    CustomComponentsContainer() = default;
    ~CustomComponentsContainer() override;

    // Takes ownership. A text field's Return accepts the alert and its Escape
    // cancels it; with grabFocus the control gets the focus once the alert shows.
    void addCustomComponent(juce::Component* component, const juce::String& labelText, bool grabFocus);
    juce::Label* getLabelForComponent(juce::Component* component) const;
    int getNumCustomComponents() const noexcept { return customComponents.size(); }
    juce::Component* getCustomComponent(int index) const noexcept { return customComponents[index]; }

    void updateSize();
    void updateLayout();

    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void resized() override;
    void parentSizeChanged() override;

    // The pause between two looks at whether the control to focus shows.
    static constexpr int focusPollMilliseconds = 50;

private:
    void timerCallback() override;

    juce::OwnedArray<juce::Component> customComponents;
    juce::OwnedArray<juce::Label> labels;
    juce::Component::SafePointer<juce::Component> componentToFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomComponentsContainer)
};

// Unshown alert window: a child of parent on top, drawn by lookAndFeel or else
// the parent's; with no parent a desktop window, always on top.
juce::AlertWindow* createAlertWindow(juce::MessageBoxIconType iconType, const juce::String& title,
                                     const juce::String& message, juce::Component* parent,
                                     juce::LookAndFeel* lookAndFeel);

// Grows the window by extraHeight, centres it over its parent (or the display)
// and makes it modal. On dismissal the callback hears the result, unless the
// parent it was shown in has gone since; then customComponent and the callback
// are deleted, and the window too unless keepWindow is set.
void showAlert(juce::AlertWindow* alert, juce::ModalComponentManager::Callback* callback, bool keepWindow,
               juce::Component* customComponent, int extraHeight);

juce::AlertWindow* showMessageAlert(juce::MessageBoxIconType iconType, const juce::String& title,
                                    const juce::String& message, const juce::String& buttonText,
                                    juce::Component* parent, juce::ModalComponentManager::Callback* callback,
                                    juce::LookAndFeel* lookAndFeel, bool keepWindow = false, int extraHeight = 0);

juce::AlertWindow* showOkCancelAlert(juce::MessageBoxIconType iconType, const juce::String& title,
                                     const juce::String& message, const juce::String& okText,
                                     const juce::String& cancelText, juce::Component* parent,
                                     juce::ModalComponentManager::Callback* callback, juce::LookAndFeel* lookAndFeel,
                                     bool keepWindow = false, int extraHeight = 0);

juce::AlertWindow* showOkCancelAlertWithComponents(juce::MessageBoxIconType iconType, const juce::String& title,
                                                   const juce::String& message, const juce::String& okText,
                                                   const juce::String& cancelText,
                                                   CustomComponentsContainer* container, juce::Component* parent,
                                                   juce::ModalComponentManager::Callback* callback,
                                                   juce::LookAndFeel* lookAndFeel, bool keepWindow = false,
                                                   int extraHeight = 0);

juce::AlertWindow* showYesNoCancelAlert(juce::MessageBoxIconType iconType, const juce::String& title,
                                        const juce::String& message, const juce::String& yesText,
                                        const juce::String& noText, const juce::String& cancelText,
                                        juce::Component* parent, juce::ModalComponentManager::Callback* callback,
                                        juce::LookAndFeel* lookAndFeel, bool keepWindow = false,
                                        int extraHeight = 0);

// The outermost processor editor among the component's ancestors; else the
// component itself when it is one; else null.
juce::Component* findTopLevelEditor(juce::Component* component);
} // namespace AlertHelper
