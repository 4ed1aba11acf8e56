#include "BridgeFixture.h"

#include <atomic>
#include <thread>

using namespace Corvane;

namespace
{
using UndoRedo = BridgeFixture;

// A host drags parameter i from its value to the given one.
void drag(juce::AudioProcessor& processor, int i, float to)
{
    juce::AudioProcessorParameter* p = processor.getParameters()[i];
    p->beginChangeGesture();
    p->setValueNotifyingHost(to);
    p->endChangeGesture();
}

TEST_F(UndoRedo, GesturesUndoAndRedoThroughTheHostParameters)
{
    testapp::TestApplication& a = app();
    drag(a, 3, 0.6f);
    drag(a, 3, 0.9f);
    auto& history = a.getUndoRedoHandler();
    EXPECT_TRUE(history.undo());
    EXPECT_FLOAT_EQ(a.hostValue(3), 0.6f);
    EXPECT_FLOAT_EQ(a.current().getParameterValue(3), 0.6f);
    EXPECT_TRUE(history.undo());
    EXPECT_FLOAT_EQ(a.current().getParameterValue(3), 0.3f);
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(history.redo());
    EXPECT_FLOAT_EQ(a.current().getParameterValue(3), 0.6f);
    // Undoing went through the hook like any host change.
    EXPECT_EQ(a.log.back(), "param 3=0.600000");
}

TEST_F(UndoRedo, OverlappingGesturesAreRecordedInTheOrderTheyEnd)
{
    testapp::TestApplication& a = app();
    juce::AudioProcessorParameter* three = a.getParameters()[3];
    juce::AudioProcessorParameter* four = a.getParameters()[4];
    three->beginChangeGesture();
    four->beginChangeGesture();
    three->setValueNotifyingHost(0.5f);
    four->setValueNotifyingHost(0.8f);
    four->endChangeGesture();
    three->endChangeGesture();

    auto& history = a.getUndoRedoHandler();
    ASSERT_EQ(history.getNumActions(), 2);
    history.undo(); // parameter 3, ended last
    EXPECT_FLOAT_EQ(a.hostValue(3), 0.3f);
    EXPECT_FLOAT_EQ(a.hostValue(4), 0.8f);
    history.undo();
    EXPECT_FLOAT_EQ(a.hostValue(4), 0.3f);
}

TEST_F(UndoRedo, UnchangedAndRestartedGesturesAndEndsWithoutABegin)
{
    testapp::TestApplication& a = app();
    juce::AudioProcessorParameter* p = a.getParameters()[3];
    p->endChangeGesture();
    EXPECT_EQ(a.getUndoRedoHandler().getNumActions(), 0);

    p->beginChangeGesture();
    p->endChangeGesture();
    EXPECT_EQ(a.getUndoRedoHandler().getNumActions(), 1);

    p->beginChangeGesture();
    p->setValueNotifyingHost(0.5f);
    p->beginChangeGesture(); // the start value is taken again
    p->setValueNotifyingHost(0.7f);
    p->endChangeGesture();
    a.getUndoRedoHandler().undo();
    EXPECT_FLOAT_EQ(a.hostValue(3), 0.5f);
}

TEST_F(UndoRedo, ReloadClearsTheHistoryAndClosesOpenGestures)
{
    testapp::TestApplication& a = app();
    drag(a, 3, 0.6f);
    juce::AudioProcessorParameter* p = a.getParameters()[4];
    p->beginChangeGesture();
    p->setValueNotifyingHost(0.9f);
    a.reloadCurrentProgram();
    EXPECT_FALSE(a.getUndoRedoHandler().canUndo());
    EXPECT_FALSE(a.getUndoRedoHandler().canRedo());
    // The gesture began on the program that was reloaded: it lands nowhere.
    p->endChangeGesture();
    EXPECT_FALSE(a.getUndoRedoHandler().canUndo());
}

// Hosts that send gestures from a thread of their own: the history is the
// message thread's, and each gesture keeps the values it began and ended at.
TEST_F(UndoRedo, GesturesFromAnotherThreadReachTheHistoryOnTheMessageThread)
{
    testapp::TestApplication& a = app();
    auto& history = a.getUndoRedoHandler();
    std::thread([&a] { drag(a, 3, 0.6f); }).join();
    EXPECT_FALSE(history.canUndo()) << "recorded on the host's thread";
    // A change after the gesture's end is no part of it.
    a.getParameters()[3]->setValueNotifyingHost(0.8f);
    a.handlePendingMidiEvents();
    ASSERT_EQ(history.getNumActions(), 1);
    history.undo();
    EXPECT_FLOAT_EQ(a.hostValue(3), 0.3f);
    history.redo();
    EXPECT_FLOAT_EQ(a.hostValue(3), 0.6f);

    // Begun on the program before a reload, ended after it: it lands nowhere.
    juce::AudioProcessorParameter* p = a.getParameters()[4];
    std::thread([p] {
        p->beginChangeGesture();
        p->setValueNotifyingHost(0.9f);
    }).join();
    a.reloadCurrentProgram();
    std::thread([p] { p->endChangeGesture(); }).join();
    a.handlePendingMidiEvents();
    EXPECT_FALSE(history.canUndo());
}

// The message thread reloads and undoes while a host thread drags: run it
// under the address and thread sanitizers, which see what the counts cannot.
TEST_F(UndoRedo, GesturesFromAnotherThreadWhileTheMessageThreadReloads)
{
    testapp::CountingApplication a(descriptor, false);
    a.setUp(banksFolder());
    constexpr int drags = 2000;
    std::atomic<int> done { 0 };
    std::thread host([&] {
        for (int i = 0; i < drags; ++i)
        {
            drag(a, 3 + i % 2, static_cast<float>(i % 10) / 10.0f);
            done.store(i + 1);
        }
    });
    for (int round = 0; done.load() < drags; ++round)
    {
        a.handlePendingMidiEvents();
        if (round % 3 == 0)
            a.reloadCurrentProgram();
        else
            a.getUndoRedoHandler().undo();
    }
    host.join();
    // What the ring still holds (it drops what finds it full) goes with the reload.
    a.handlePendingMidiEvents();
    a.reloadCurrentProgram();
    std::thread([&a] { drag(a, 3, 0.25f); }).join();
    a.handlePendingMidiEvents();
    EXPECT_EQ(a.getUndoRedoHandler().getNumActions(), 1);
}

TEST_F(UndoRedo, MetadataChangesUndoThroughValidationWithoutNewEntries)
{
    testapp::TestApplication& a = app();
    ASSERT_TRUE(a.setProgramMetadata("Colour", Variant("Red")).ok);
    ASSERT_TRUE(a.setProgramMetadata("Colour", Variant("Blue")).ok);
    auto& history = a.getUndoRedoHandler();
    history.undo();
    EXPECT_EQ(a.log.back(), "meta Colour=Red");
    EXPECT_EQ(a.getProgramMetadata("Colour").getString().toStdString(), "Red");
    EXPECT_EQ(history.getNumActions(), 2);
    history.undo();
    EXPECT_EQ(a.getProgramMetadata("Colour").getString().toStdString(), "Green");
    history.redo();
    EXPECT_EQ(a.getProgramMetadata("Colour").getString().toStdString(), "Red");

    // A direct apply records nothing.
    a.applyProgramMetadata("Colour", Variant("Grey"));
    EXPECT_EQ(history.getNumActions(), 2);
}
} // namespace
