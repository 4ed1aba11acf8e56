/*
 * Measures the preset menu with a large library: first building the menu alone, then opening it as
 * a popup on screen. Both benchmarks replace the application's banks with generated ones before
 * creating the editor, and stop the editor's timer so that its periodic tick does not disturb the
 * timing. The popup benchmark also pumps the system's message queue, since no message loop runs
 * here.
 */
#include "app/application/PraxelAudioApplication.h"
#include "editor/PraxelAudioApplicationEditor.h"
#include "editor/PraxelEditorFactory.h"
#include "framework/programs/ProgramBank.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace juce
{
// JUCE defines this function but does not declare it in its public headers, so the signature here
// has to match JUCE's exactly to link.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

// The preset menu is rebuilt at every click on the selector: with 20 banks
// of 100 presets, each row its own component, one opening should stay well
// under 100 ms.

namespace
{
// Handles waiting messages until the queue is empty, when the call returns false. The limit of
// 1000 stops messages that keep posting new ones from holding the loop forever.
void dispatchPending()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

void fillBanks(PraxelAudioApplication& app)
{
    Corvane::ProgramBankAggregator& banks = app.getProgramBankAggregator();
    // Taken by value before the banks are removed, because the bank it comes from is about to go.
    const Corvane::Program prototype = banks.getBank(0).getPrototype();
    banks.removeAllBanks();
    for (int b = 0; b < 20; ++b)
    {
        const Corvane::String bankName = Corvane::String("Bank ") + Corvane::String(std::to_string(b + 1).c_str());
        std::unique_ptr<Corvane::ProgramBank> bank;
        for (int p = 0; p < 100; ++p)
        {
            const Corvane::Program program = Corvane::Program::createCopyNamed(
                bankName + Corvane::String(" preset ") + Corvane::String(std::to_string(p + 1).c_str()), prototype);
            // A bank is constructed around its first program, so preset 1 creates it and the other
            // 99 are added.
            if (bank == nullptr)
                bank = std::make_unique<Corvane::ProgramBank>(bankName, program, banks.getApplicationDescriptor());
            else
                bank->addProgram(program, false);
        }
        bank->setCurrentProgramIndex(0);
        // The first five banks are read-only, so the menu is built from both kinds.
        bank->setReadOnly(b < 5);
        banks.addBank(*bank, false);
    }
    // Selected last, once the banks it refers to exist.
    app.setCurrentBankAndProgram(7, 42, true);
}

// Building the menu alone.
void BM_BuildPresetMenu(benchmark::State& state)
{
    // Declared first so that it is destroyed last: JUCE must stay initialised while the
    // application and editor are alive.
    juce::ScopedJuceInitialiser_GUI gui;
    installPraxelEditorFactory();
    PraxelAudioApplication app;
    fillBanks(app);
    std::unique_ptr<juce::AudioProcessorEditor> made(app.createEditorIfNeeded());
    auto& editor = dynamic_cast<PraxelAudioApplicationEditor&>(*made);
    editor.stopTimer();
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.getTopBar().getPresetMenu().build());
    made.reset();
}
BENCHMARK(BM_BuildPresetMenu)->Unit(benchmark::kMillisecond);

// A click's worth: the rebuild and the popup window opening on screen, then
// its dismissal, as the user opens and closes the list.
void BM_OpenPresetMenu(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Opening a window needs a screen, so without one the benchmark is skipped before the costly
    // setup.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError("needs a display");
        return;
    }
    installPraxelEditorFactory();
    PraxelAudioApplication app;
    fillBanks(app);
    std::unique_ptr<juce::AudioProcessorEditor> made(app.createEditorIfNeeded());
    auto& editor = dynamic_cast<PraxelAudioApplicationEditor&>(*made);
    editor.stopTimer();
    editor.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor.setVisible(true);
    for (auto _ : state)
    {
        editor.getPresetSelector().showPopup();
        // Runs the messages that opening the popup has queued, so that this work counts towards
        // the measured time.
        dispatchPending();
        // Closing is left out of the time. Pumping the queue again lets the dismissal finish, so
        // the next pass does not start with an old menu still open.
        state.PauseTiming();
        juce::PopupMenu::dismissAllActiveMenus();
        dispatchPending();
        state.ResumeTiming();
    }
    editor.removeFromDesktop();
    made.reset();
}
BENCHMARK(BM_OpenPresetMenu)->Unit(benchmark::kMillisecond)->Iterations(30);
} // namespace
