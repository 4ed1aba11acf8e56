/*
 * Drives the undo history through a handler that changes nothing and only notes each action it is
 * told to apply, so the order of undo and redo can be compared as a list of strings. The actions
 * differ only in their target number.
 */
#include "framework/undo/AbstractUndoRedoHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane;

namespace
{
// Records what it was asked to apply, as "u<target>" and "r<target>".
class RecordingHandler : public AbstractUndoRedoHandler
{
public:
    void record(int target) { addAction(Action(Variant("Parameter"), Variant(target), Variant(0.0), Variant(1.0))); }
    std::vector<std::string> applied;

protected:
    void applyUndo(const Action& a) override { applied.push_back(named('u', a)); }
    void applyRedo(const Action& a) override { applied.push_back(named('r', a)); }

private:
    static std::string named(char what, const Action& a)
    {
        std::string name(1, what);
        name += std::to_string(a.getTarget().getInt());
        return name;
    }
};

TEST(AbstractUndoRedoHandler, EmptyHistoryUndoesAndRedoesNothing)
{
    RecordingHandler h;
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.canRedo());
    EXPECT_FALSE(h.undo());
    EXPECT_FALSE(h.redo());
    EXPECT_TRUE(h.applied.empty());
}

TEST(AbstractUndoRedoHandler, CursorWalksTheHistoryAndANewActionDropsTheUndoneOnes)
{
    RecordingHandler h;
    h.record(1);
    h.record(2);
    h.record(3);
    EXPECT_TRUE(h.undo());
    EXPECT_TRUE(h.undo());
    EXPECT_TRUE(h.canUndo());
    EXPECT_TRUE(h.canRedo());
    EXPECT_TRUE(h.redo());
    // Two undos leave the cursor on action 1, and the redo moves it to 2, so only 3 is still
    // undone.
    EXPECT_EQ(h.applied, std::vector<std::string>({ "u3", "u2", "r2" }));

    // Recording 4 drops the undone 3 and leaves 1, 2 and 4. Three undos therefore apply u4, u2 and
    // u1, and a fourth returns false without applying anything.
    h.record(4);
    EXPECT_EQ(h.getNumActions(), 3);
    EXPECT_FALSE(h.canRedo());
    h.undo();
    h.undo();
    h.undo();
    EXPECT_FALSE(h.undo());
    EXPECT_EQ(h.applied, std::vector<std::string>({ "u3", "u2", "r2", "u4", "u2", "u1" }));

    h.clear();
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(h.getCurrentIndex(), -1);
}
} // namespace
