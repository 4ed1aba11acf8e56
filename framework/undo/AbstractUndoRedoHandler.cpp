/*
 * Keeps a linear history in which currentIndex marks the newest action still applied, or -1 for
 * none. undo moves it down and redo moves it up, both before the derived handler applies the
 * action.
 */
#include "framework/undo/AbstractUndoRedoHandler.h"

namespace Corvane
{
AbstractUndoRedoHandler::~AbstractUndoRedoHandler() = default;

void AbstractUndoRedoHandler::addAction(const Action& action)
{
    // With 5 actions and currentIndex 2, actions 4 and 3 are dropped, so the new one lands at
    // index 3 and becomes current.
    while (history.size() > currentIndex + 1)
        history.remove(history.size() - 1);
    history.add(action);
    ++currentIndex;
}

bool AbstractUndoRedoHandler::canUndo() const
{
    return currentIndex >= 0;
}

bool AbstractUndoRedoHandler::canRedo() const
{
    return history.size() > 0 && currentIndex < history.size() - 1;
}

bool AbstractUndoRedoHandler::undo()
{
    if (! canUndo())
        return false;
    const int32 index = currentIndex--;
    // A copy: applying may record or clear.
    const Action action(history.get(index));
    applyUndo(action);
    return true;
}

bool AbstractUndoRedoHandler::redo()
{
    if (! canRedo())
        return false;
    const Action action(history.get(++currentIndex));
    applyRedo(action);
    return true;
}

void AbstractUndoRedoHandler::clear()
{
    while (history.size() > 0)
        history.remove(history.size() - 1);
    currentIndex = -1;
}
} // namespace Corvane
