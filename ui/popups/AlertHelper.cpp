/*
 * Builds modal alerts and settles who frees what when they end. Each show function creates a
 * window, adds its buttons with their result numbers and passes it to showAlert, which makes it
 * modal with an AlertFinisher attached. When the alert ends, the finisher passes the result to the
 * caller's callback, then frees the form and the callback. CustomComponentsContainer is the form:
 * it lays out captioned controls and polls until the chosen one can take the focus.
 */
#include "ui/popups/AlertHelper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace AlertHelper
{
namespace
{
// Ends the alert: tells the caller unless the component it was shown in has
// gone meanwhile, and frees what the alert owned.
class AlertFinisher : public juce::ModalComponentManager::Callback
{
public:
    // Takes ownership of callback and customComponent, but only watches parent and alert, which
    // others may delete first.
    AlertFinisher(juce::ModalComponentManager::Callback* callback, juce::Component* customComponent,
                  juce::Component* parent, bool keepWindow, juce::AlertWindow* alert)
        : callback(callback), customComponent(customComponent), parent(parent), hadParent(parent != nullptr),
          keepWindow(keepWindow), alert(alert)
    {
    }

    void modalStateFinished(int result) override
    {
        // A desktop alert has no parent to outlive: its answer always counts.
        const bool answerCounts = ! hadParent || parent != nullptr;
        if (answerCounts)
        {
            // The form is still alive here, so the callback can read what the user entered. It may
            // also delete the parent or the window, which is why both are tested again afterwards.
            if (callback != nullptr)
                callback->modalStateFinished(result);
            // A kept window is only taken out of sight; deleting it is left to whoever holds it.
            if (keepWindow && alert != nullptr)
            {
                if (parent != nullptr)
                    parent->removeChildComponent(alert.getComponent());
                else
                    alert->removeFromDesktop();
            }
        }
        // The window must not keep pointing at a form that is gone.
        if (alert != nullptr && customComponent != nullptr)
            for (int i = alert->getNumCustomComponents(); --i >= 0;)
                if (alert->getCustomComponent(i) == customComponent.get())
                    alert->removeCustomComponent(i);
        // Freed only after the callback has run and the window has let go of the form.
        customComponent.reset();
        callback.reset();
        // JUCE leaves a modal child whose parent was deleted to that parent,
        // which does not delete its children: the alert goes here instead.
        if (! answerCounts && ! keepWindow)
            delete alert.getComponent();
    }

private:
    std::unique_ptr<juce::ModalComponentManager::Callback> callback;
    std::unique_ptr<juce::Component> customComponent;
    juce::Component::SafePointer<juce::Component> parent;
    // Set once at the start, because a null parent pointer later could mean either no parent or a
    // deleted one.
    bool hadParent;
    bool keepWindow;
    juce::Component::SafePointer<juce::AlertWindow> alert;
};
} // namespace

CustomComponentsContainer::~CustomComponentsContainer()
{
    // Stops the polling before the controls it looks at are deleted.
    stopTimer();
    labels.clear(true);
    customComponents.clear(true);
}

void CustomComponentsContainer::addCustomComponent(juce::Component* component, const juce::String& labelText,
                                                   bool grabFocus)
{
    if (component == nullptr)
        return;
    // A control and its caption share one index in the two arrays; getLabelForComponent and
    // updateLayout rely on that.
    customComponents.add(component);
    auto* label = labels.add(new juce::Label({}, labelText));
    addAndMakeVisible(component);
    addAndMakeVisible(label);
    updateSize();
    // The last control added with grabFocus wins. Set it before the container becomes visible,
    // since the polling starts only in visibilityChanged.
    if (grabFocus)
        componentToFocus = component;

    if (auto* field = dynamic_cast<juce::TextEditor*>(component))
    {
        // The alert is looked up when the key is pressed, because the form is usually filled
        // before it has a parent. Outside an alert the key does nothing.
        field->onReturnKey = [field] {
            if (auto* alert = field->findParentComponentOfClass<juce::AlertWindow>())
                alert->exitModalState(1);
        };
        field->onEscapeKey = [field] {
            if (auto* alert = field->findParentComponentOfClass<juce::AlertWindow>())
                alert->exitModalState(0);
        };
    }
}

juce::Label* CustomComponentsContainer::getLabelForComponent(juce::Component* component) const
{
    // indexOf gives -1 for a control that is not held here, and the answer is then null.
    const int index = customComponents.indexOf(component);
    return index >= 0 ? labels[index] : nullptr;
}

void CustomComponentsContainer::updateSize()
{
    // Two controls 24 and 30 high give 48 + 48 + 54 = 150. In an alert 400 wide the width becomes
    // 320.
    int height = 48;
    for (auto* c : customComponents)
        height += c->getHeight() + 24;
    const int width = getParentComponent() != nullptr
                          ? static_cast<int>(getParentComponent()->getWidth() * 0.8)
                          : getWidth();
    // Only ever grows, so a window that follows it never jumps back.
    setSize(juce::jmax(width, getWidth()), juce::jmax(height, getHeight()));
    // setSize calls resized only when the size changes, so a control added without growth is still
    // placed by this call.
    updateLayout();
}

// Each row is an 8 pixel gap, a 24 pixel caption and the control, all centred. A first control 24
// high has its caption at 8 to 32 and itself at 32 to 56; the next row starts at 56, so its
// caption runs from 64 to 88.
void CustomComponentsContainer::updateLayout()
{
    if (customComponents.isEmpty())
        return;
    const int cx = getWidth() / 2;
    int rowTop = 0;
    for (int i = 0; i < customComponents.size(); ++i)
    {
        auto* control = customComponents[i];
        auto* label = labels[i];
        const int controlHeight = control->getHeight();
        label->setSize(control->getWidth(), 24);
        label->setCentrePosition(cx, rowTop + 8 + 12);
        const int controlCentreY = rowTop + 8 + 24 + controlHeight / 2;
        control->setCentrePosition(cx, controlCentreY);
        rowTop = controlCentreY + controlHeight / 2;
    }
}

void CustomComponentsContainer::visibilityChanged()
{
    if (! isVisible())
    {
        stopTimer();
        return;
    }
    if (componentToFocus != nullptr && customComponents.contains(componentToFocus.getComponent()))
        startTimer(focusPollMilliseconds);
}

// A visible container may still sit in a window that is not on screen, where a control cannot take
// the focus. The timer therefore keeps looking until the control shows, then stops, so the focus
// is grabbed once.
void CustomComponentsContainer::timerCallback()
{
    auto* control = componentToFocus.getComponent();
    // The control was deleted while waiting, so there is nothing left to focus.
    if (control == nullptr)
    {
        stopTimer();
        return;
    }
    if (! control->isShowing())
        return;
    stopTimer();
    control->grabKeyboardFocus();
    // Selects the whole text, so that typing replaces it.
    if (auto* field = dynamic_cast<juce::TextEditor*>(control))
        field->setHighlightedRegion({ 0, field->getTotalNumChars() });
}

void CustomComponentsContainer::parentHierarchyChanged()
{
    updateSize();
}

void CustomComponentsContainer::resized()
{
    updateLayout();
}

void CustomComponentsContainer::parentSizeChanged()
{
    updateSize();
}

// The caller owns the window until showAlert takes it over, and must add buttons and controls in
// between.
juce::AlertWindow* createAlertWindow(juce::MessageBoxIconType iconType, const juce::String& title,
                                     const juce::String& message, juce::Component* parent,
                                     juce::LookAndFeel* lookAndFeel)
{
    auto* alert = new juce::AlertWindow(title, message, iconType,
                                        parent != nullptr ? parent->getTopLevelComponent() : nullptr);
    // Without a parent the window stays on the desktop, where it was born.
    if (parent != nullptr)
        parent->addChildComponent(alert, -1);
    // An explicit look wins over the parent's; with neither, the window keeps JUCE's default.
    if (lookAndFeel != nullptr)
        alert->setLookAndFeel(lookAndFeel);
    else if (parent != nullptr)
        alert->setLookAndFeel(&parent->getLookAndFeel());
    alert->setDropShadowEnabled(true);
    alert->setAlwaysOnTop(true);
    alert->setOpaque(false);
    return alert;
}

void showAlert(juce::AlertWindow* alert, juce::ModalComponentManager::Callback* callback, bool keepWindow,
               juce::Component* customComponent, int extraHeight)
{
    // Ownership passes even without a window: the form and the callback are freed, and the
    // callback hears nothing.
    if (alert == nullptr)
    {
        delete customComponent;
        delete callback;
        return;
    }
    // Adding buttons and controls resizes the window, so its size is read only now. A height of
    // 200 with extraHeight 40 becomes 240.
    const int width = alert->getWidth();
    const int height = alert->getHeight() + extraHeight;
    alert->setSize(width, height);
    // Read from the window itself, so the finisher watches the component the alert really sits in.
    auto* parent = alert->getParentComponent();
    alert->centreAroundComponent(parent, width, height);
    // This call also makes the window visible and gives it the focus. The last argument has JUCE
    // delete the window on dismissal unless it is kept, so a pointer returned by the show
    // functions is valid only until then.
    alert->enterModalState(true, new AlertFinisher(callback, customComponent, parent, keepWindow, alert),
                           ! keepWindow);
}

juce::AlertWindow* showMessageAlert(juce::MessageBoxIconType iconType, const juce::String& title,
                                    const juce::String& message, const juce::String& buttonText,
                                    juce::Component* parent, juce::ModalComponentManager::Callback* callback,
                                    juce::LookAndFeel* lookAndFeel, bool keepWindow, int extraHeight)
{
    auto* alert = createAlertWindow(iconType, title, message, parent, lookAndFeel);
    // Both keys press the only button, so each way of closing gives 0.
    alert->addButton(buttonText, 0, juce::KeyPress(juce::KeyPress::escapeKey), juce::KeyPress(juce::KeyPress::returnKey));
    showAlert(alert, callback, keepWindow, nullptr, extraHeight);
    return alert;
}

juce::AlertWindow* showOkCancelAlert(juce::MessageBoxIconType iconType, const juce::String& title,
                                     const juce::String& message, const juce::String& okText,
                                     const juce::String& cancelText, juce::Component* parent,
                                     juce::ModalComponentManager::Callback* callback, juce::LookAndFeel* lookAndFeel,
                                     bool keepWindow, int extraHeight)
{
    auto* alert = createAlertWindow(iconType, title, message, parent, lookAndFeel);
    alert->addButton(okText, 1, juce::KeyPress(juce::KeyPress::returnKey));
    alert->addButton(cancelText, 0, juce::KeyPress(juce::KeyPress::escapeKey));
    showAlert(alert, callback, keepWindow, nullptr, extraHeight);
    return alert;
}

juce::AlertWindow* showOkCancelAlertWithComponents(juce::MessageBoxIconType iconType, const juce::String& title,
                                                   const juce::String& message, const juce::String& okText,
                                                   const juce::String& cancelText,
                                                   CustomComponentsContainer* container, juce::Component* parent,
                                                   juce::ModalComponentManager::Callback* callback,
                                                   juce::LookAndFeel* lookAndFeel, bool keepWindow,
                                                   int extraHeight)
{
    auto* alert = createAlertWindow(iconType, title, message, parent, lookAndFeel);
    // The window does not own its custom components, so the container also goes to showAlert for
    // deletion. Fill it beforehand, because the window takes its size into account here. A null
    // container leaves a plain question.
    if (container != nullptr)
        alert->addCustomComponent(container);
    alert->addButton(okText, 1, juce::KeyPress(juce::KeyPress::returnKey));
    alert->addButton(cancelText, 0, juce::KeyPress(juce::KeyPress::escapeKey));
    showAlert(alert, callback, keepWindow, container, extraHeight);
    return alert;
}

juce::AlertWindow* showYesNoCancelAlert(juce::MessageBoxIconType iconType, const juce::String& title,
                                        const juce::String& message, const juce::String& yesText,
                                        const juce::String& noText, const juce::String& cancelText,
                                        juce::Component* parent, juce::ModalComponentManager::Callback* callback,
                                        juce::LookAndFeel* lookAndFeel, bool keepWindow, int extraHeight)
{
    auto* alert = createAlertWindow(iconType, title, message, parent, lookAndFeel);
    alert->addButton(yesText, 1, juce::KeyPress(juce::KeyPress::returnKey));
    // Has no key of its own, so Return and Escape keep the same meaning as in the two-button
    // alerts.
    alert->addButton(noText, 2);
    alert->addButton(cancelText, 0, juce::KeyPress(juce::KeyPress::escapeKey));
    showAlert(alert, callback, keepWindow, nullptr, extraHeight);
    return alert;
}

juce::Component* findTopLevelEditor(juce::Component* component)
{
    if (component == nullptr)
        return nullptr;
    juce::Component* outermost = nullptr;
    // The walk goes on to the root and overwrites earlier finds: for a control in one editor
    // nested in another, the outer editor is the answer. An editor passed in itself counts only
    // when no ancestor is one.
    for (auto* c = component->getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::AudioProcessorEditor*>(c) != nullptr)
            outermost = c;
    if (outermost == nullptr && dynamic_cast<juce::AudioProcessorEditor*>(component) != nullptr)
        return component;
    return outermost;
}
} // namespace AlertHelper
