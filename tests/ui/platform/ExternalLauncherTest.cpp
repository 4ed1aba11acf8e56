/*
 * Checks that launching targets and choosing files go through functions that a test can replace,
 * and that the desktop launcher refuses unsuitable targets. Each replacement is undone when its
 * test is finished with it.
 */
#include "ui/platform/ExternalLauncher.h"
#include "ui/platform/FileChooserService.h"

#include <gtest/gtest.h>

namespace
{
// Installs a recording launcher for its own lifetime and puts the previous function back on
// destruction. The lambda holds this, so the recorder must not be moved or copied while installed.
struct LauncherRecorder
{
    LauncherRecorder()
    {
        previous = ExternalLauncher::setFunction([this](const juce::String& target) {
            targets.add(target);
            return true;
        });
    }
    ~LauncherRecorder() { ExternalLauncher::setFunction(std::move(previous)); }

    juce::StringArray targets;
    ExternalLauncher::Function previous;
};
} // namespace

TEST(ExternalLauncherTest, AReplacementReceivesEveryTargetAndEmptyOnesReachNobody)
{
    LauncherRecorder recorder;
    EXPECT_TRUE(ExternalLauncher::launch(juce::String("https://varrowen.example.com")));
    EXPECT_TRUE(ExternalLauncher::launch(juce::URL("https://varrowen.example.com/manual")));
    EXPECT_TRUE(ExternalLauncher::launch(juce::File("/tmp")));
    // The recorder answers true to whatever it receives, so false here means the blank target was
    // stopped before reaching it.
    EXPECT_FALSE(ExternalLauncher::launch(juce::String("   ")));
    EXPECT_FALSE(ExternalLauncher::launch(juce::File()));

    EXPECT_EQ(recorder.targets,
              juce::StringArray({"https://varrowen.example.com", "https://varrowen.example.com/manual", "/tmp"}));
}

TEST(ExternalLauncherTest, TheDesktopLauncherHandsOverOnlyWebAddressesAndExistingAbsolutePaths)
{
    // None of these may reach xdg-open: they are refused before anything runs.
    for (const char* target : {"javascript:alert(1)", "file:///etc/passwd", "relative/folder", "-h", "--help",
                               "/no/such/folder/anywhere", "ftp://example.com"})
        EXPECT_FALSE(ExternalLauncher::launchWithDesktop(target)) << target;
}

TEST(FileChooserServiceTest, AReplacementAnswersWithTheRequestItWasGiven)
{
    FileChooserService::Request seen;
    auto previous = FileChooserService::setFunction(
        [&seen](const FileChooserService::Request& request, FileChooserService::Completion done) {
            seen = request;
            done(juce::File("/tmp/chosen.wav"));
        });

    juce::File answer;
    FileChooserService::choose({"Pick", juce::File("/tmp"), "*.wav", FileChooserService::Mode::save},
                               [&answer](const juce::File& f) { answer = f; });
    // The replacement calls done at once, so answer is already filled when choose returns. The old
    // function goes back before the checks, since the replacement refers to the local variable
    // seen.
    FileChooserService::setFunction(std::move(previous));

    EXPECT_EQ(seen.title, "Pick");
    EXPECT_EQ(seen.filePatterns, "*.wav");
    EXPECT_EQ(seen.mode, FileChooserService::Mode::save);
    EXPECT_EQ(answer, juce::File("/tmp/chosen.wav"));
}
