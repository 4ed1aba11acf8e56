/*
 * Records each mouse listener that a view adds to a module editor, so that it can be taken off
 * again later. An editor and view pair is stored once, and both removal functions work from that
 * same list. The editors are held through safe pointers that turn null when the editor is deleted,
 * so a late removal never calls into a dead one.
 */
#include "ui/editors/ModuleEditorContainer.h"

#include "ui/editors/PraxelModuleEditor.h"

#include <algorithm>

ModuleEditorContainer::~ModuleEditorContainer()
{
    stopListeningToAllModuleEditorMice();
}

int ModuleEditorContainer::getNumModuleEditorsListenedTo() const
{
    // Entries of destroyed editors stay in the list until a removal, so they are left out of the
    // count.
    return static_cast<int>(std::count_if(mouseRegistrations.begin(), mouseRegistrations.end(),
                                          [](const MouseRegistration& r) { return r.editor != nullptr; }));
}

void ModuleEditorContainer::listenToModuleEditorMouse(juce::MouseListener& view, PraxelModuleEditor& editor,
                                                      bool wantsEventsForAllNestedChildComponents)
{
    // A component takes each listener once; so is it recorded once.
    editor.addMouseListener(&view, wantsEventsForAllNestedChildComponents);
    for (const auto& r : mouseRegistrations)
        if (r.editor == &editor && r.view == &view)
            return;
    mouseRegistrations.push_back({ &editor, &view });
}

void ModuleEditorContainer::stopListeningToModuleEditorMouse(PraxelModuleEditor& editor)
{
    auto& list = mouseRegistrations;
    for (auto it = list.begin(); it != list.end();)
    {
        // Entries of destroyed editors are swept out in the same pass; they have no listener left
        // to remove.
        if (it->editor == nullptr || it->editor == &editor)
        {
            if (auto* e = it->editor.getComponent())
                e->removeMouseListener(it->view);
            it = list.erase(it);
        }
        else
            ++it;
    }
}

void ModuleEditorContainer::stopListeningToAllModuleEditorMice()
{
    // An editor already destroyed took its listener list with it.
    for (auto& r : mouseRegistrations)
        if (auto* e = r.editor.getComponent())
            e->removeMouseListener(r.view);
    mouseRegistrations.clear();
}
