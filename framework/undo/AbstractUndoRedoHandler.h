#pragma once

#include "core/containers/LinkedList.h"
#include "core/misc/IntTypes.h"
#include "core/values/Variant.h"

namespace Corvane
{
// A linear history of edits with a cursor. It knows nothing of what an action
// means: derived handlers apply actions back to the application.
class AbstractUndoRedoHandler
{
public:
    // One edit: its kind, what it touched, and the values before and after it.
    class Action
    {
    public:
        Action(const Variant& kind, const Variant& target, const Variant& undoValue, const Variant& redoValue)
            : kind(kind), target(target), undoValue(undoValue), redoValue(redoValue)
        {
        }

        const Variant& getKind() const noexcept { return kind; }
        const Variant& getTarget() const noexcept { return target; }
        const Variant& getUndoValue() const noexcept { return undoValue; }
        const Variant& getRedoValue() const noexcept { return redoValue; }
        void setTarget(const Variant& value) { target = value; }
        void setUndoValue(const Variant& value) { undoValue = value; }
        void setRedoValue(const Variant& value) { redoValue = value; }

    private:
        Variant kind, target, undoValue, redoValue;
    };

    AbstractUndoRedoHandler() = default;
    virtual ~AbstractUndoRedoHandler();

    // Drops every undone action, then appends.
    virtual void addAction(const Action& action);
    virtual bool canUndo() const;
    virtual bool canRedo() const;
    virtual bool undo();
    virtual bool redo();
    virtual void clear();

    int32 getNumActions() const noexcept { return history.size(); }
    int32 getCurrentIndex() const noexcept { return currentIndex; }

protected:
    virtual void applyUndo(const Action& action) = 0;
    virtual void applyRedo(const Action& action) = 0;

private:
    LinkedList<Action> history;
    int32 currentIndex = -1;
};
} // namespace Corvane
