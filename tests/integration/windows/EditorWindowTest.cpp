/*
 * Opens the product's editor, as a hosted VST3 and as the standalone program, and checks the
 * pixels the X server shows. The scale reaches the editor through stored state: the hosted test
 * unwraps the host's XML to the program JSON, sets the factor and wraps it up again, while the
 * standalone test writes that JSON into a settings file before starting the program. Both then
 * poll until the window has its size and its bands are painted, save the picture and check it. A
 * further test opens and closes the editor while another thread processes audio.
 */
#include "integration/HostedPlugin.h"
#include "integration/windows/ScreenCapture.h"
#include "support/ProductResources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Last: Xlib defines names that other headers use. A bare virtual display
// lacks the atoms JUCE's windows need, this process's and the program's.
#include "support/TestDisplay.h"

namespace Corvane::IntegrationTest
{
namespace
{
// The product's state is its program as JSON ended by a NUL; the plug-in
// client may add more after it. Sets "GUIScalingFactor" in its "Session Metadata".
juce::MemoryBlock productStateWithScale(const juce::MemoryBlock& chunk, double scale, juce::String* programText)
{
    const char* bytes = static_cast<const char*>(chunk.getData());
    const size_t size = chunk.getSize();
    // Without a NUL the scan stops at the block's size, so the whole chunk is taken as JSON and
    // the append below adds nothing.
    size_t end = 0;
    while (end < size && bytes[end] != 0)
        ++end;
    juce::var program = juce::JSON::parse(juce::String::fromUTF8(bytes, static_cast<int>(end)));
    EXPECT_TRUE(program.isObject()) << "the state holds the program's JSON";
    juce::var session = program.getProperty("Session Metadata", juce::var());
    EXPECT_TRUE(session.isObject()) << "the state holds the session metadata";
    // The var shares its DynamicObject with program, so setting the property here changes the text
    // written below. A failed EXPECT does not end the function, hence the null check.
    if (auto* object = session.getDynamicObject())
        object->setProperty("GUIScalingFactor", scale);
    const juce::String text = juce::JSON::toString(program, true);
    if (programText != nullptr)
        *programText = text;
    juce::MemoryBlock result(text.toRawUTF8(), text.getNumBytesAsUTF8());
    // getNumBytesAsUTF8 leaves out the terminator, so copying from end onwards carries over the
    // old NUL along with whatever followed it.
    result.append(bytes + end, size - end);
    return result;
}

// A JUCE host keeps a VST3 plug-in's state as XML holding the component's
// own chunk in base 64.
juce::MemoryBlock withScale(const juce::MemoryBlock& hostState, double scale, juce::String* programText = nullptr)
{
    std::unique_ptr<juce::XmlElement> xml =
        juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
    EXPECT_NE(xml, nullptr) << "the host keeps the state as XML";
    if (xml == nullptr)
        return hostState;
    juce::XmlElement* component = xml->getChildByName("IComponent");
    EXPECT_NE(component, nullptr);
    if (component == nullptr)
        return hostState;
    juce::MemoryBlock chunk;
    chunk.fromBase64Encoding(component->getAllSubText());
    const juce::MemoryBlock changed = productStateWithScale(chunk, scale, programText);
    // The old text has to go first: getAllSubText joins all the text below the element, so a
    // reader would get both chunks run together.
    component->deleteAllTextElements();
    component->addTextElement(changed.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary(*xml, result);
    return result;
}

// Top bar, view and footer all painted.
bool editorPainted(const juce::Image& picture, juce::Rectangle<int> editorArea, double scale)
{
    // Offsets and heights in unscaled editor units, 900 in all. At scale 2 the footer starts at
    // row 1680 and is 120 rows high, ending at 1800.
    for (const auto& band : { std::pair { 0, 80 }, std::pair { 80, 760 }, std::pair { 840, 60 } })
        if (! holdsSeveralColours(picture, { editorArea.getX(), editorArea.getY() + static_cast<int>(band.first * scale),
                                             editorArea.getWidth(), static_cast<int>(band.second * scale) }))
            return false;
    return true;
}

// Red pixels on the top bar's settings button.
int redOnSettingsButton(const juce::Image& picture, juce::Rectangle<int> editorArea, double scale)
{
    // A 36 unit square around (1520, 40): columns 1502 to 1537 and rows 22 to 57 at scale 1. The
    // intersection keeps the loops inside the picture, and an area wholly outside it counts 0.
    const juce::Rectangle<int> settingsButton =
        juce::Rectangle<int>(static_cast<int>(36 * scale), static_cast<int>(36 * scale))
            .withCentre({ static_cast<int>(1520 * scale), static_cast<int>(40 * scale) })
            .translated(editorArea.getX(), editorArea.getY())
            .getIntersection(picture.getBounds());
    int red = 0;
    for (int y = settingsButton.getY(); y < settingsButton.getBottom(); ++y)
        for (int x = settingsButton.getX(); x < settingsButton.getRight(); ++x)
        {
            const juce::Colour c = picture.getPixelAt(x, y);
            red += c.getRed() > 180 && c.getGreen() < 90 && c.getBlue() < 90 ? 1 : 0;
        }
    return red;
}

// Checks the same bands as editorPainted, but with an expectation for each, so that a failure
// names the band. editorPainted serves the polling loops, where an unpainted band is no failure
// yet.
void checkEditorPicture(const juce::Image& picture, juce::Rectangle<int> editorArea, double scale)
{
    const auto region = [&](int y, int h)
    {
        return juce::Rectangle<int>(editorArea.getX(), editorArea.getY() + static_cast<int>(y * scale),
                                    editorArea.getWidth(), static_cast<int>(h * scale));
    };
    EXPECT_TRUE(holdsSeveralColours(picture, region(0, 80))) << "top bar";
    EXPECT_TRUE(holdsSeveralColours(picture, region(80, 760))) << "view";
    EXPECT_TRUE(holdsSeveralColours(picture, region(840, 60))) << "footer";
}
} // namespace

// The plug-in's editor in a host's window, read back from the X server.
TEST(EditorWindow, TheVst3EditorOpensAtTheStoredScale)
{
    for (const double scale : { 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        auto plugin = instantiateVst3(48000.0, 512);
        ASSERT_NE(plugin, nullptr);
        juce::MemoryBlock state;
        plugin->getStateInformation(state);
        // The state goes in before the editor is created, since the test is about the size the
        // editor opens at.
        const juce::MemoryBlock scaled = withScale(state, scale);
        plugin->setStateInformation(scaled.getData(), static_cast<int>(scaled.getSize()));

        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        const int width = static_cast<int>(1600 * scale), height = static_cast<int>(900 * scale);
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
        EXPECT_TRUE(pumpUntil([&] { return editor->getWidth() == width && editor->getHeight() == height; }, 10000))
            << editor->getWidth() << " x " << editor->getHeight();
        // Painted once the embedded view's top bar, view and footer all show.
        juce::Image picture;
        // The result is not looked at: on a timeout picture holds the last capture, and the checks
        // below say what is missing from it.
        pumpUntil([&]
        {
            picture = captureXWindow(reinterpret_cast<unsigned long>(editor->getPeer()->getNativeHandle()));
            return picture.isValid() && picture.getWidth() >= width && picture.getHeight() >= height
                && editorPainted(picture, { 0, 0, width, height }, scale);
        }, 30000);
        ASSERT_TRUE(picture.isValid());
        // Saved ahead of the comparisons, so that a wrong picture can be looked at after a
        // failure.
        EXPECT_TRUE(savePicture(picture, scale > 1.0 ? "vst3-editor-2x.png" : "vst3-editor-1x.png"));
        EXPECT_EQ(picture.getWidth(), width);
        EXPECT_EQ(picture.getHeight(), height);
        checkEditorPicture(picture, { 0, 0, width, height }, scale);
        editor.reset();
    }
}

TEST(EditorWindow, TheVst3EditorOpensAndClosesWhileAudioRuns)
{
    auto plugin = instantiateVst3(48000.0, 256);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // Plays the host's audio thread. The half-millisecond pause is far shorter than the 5.3 ms
    // that 256 samples last at 48 kHz, so blocks can come faster than in real time and overlap the
    // editor's creation and deletion more often.
    std::thread audio([&]
    {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            buffer.clear();
            buffer.setSample(0, 0, 0.5f);
            plugin->processBlock(buffer, midi);
            ++blocks;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr) << cycle;
        editor->addToDesktop(0);
        editor->setVisible(true);
        EXPECT_TRUE(pumpUntil([&] { return editor->getWidth() > 0; }, 10000)) << cycle;
        // The editor stays up for 400 ms with both threads busy; the 100 ms after its deletion let
        // messages still queued be dispatched.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(400);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    }
    // The thread is joined before releaseResources, which must not run alongside processBlock, and
    // before the locals it captured by reference go away.
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    plugin->releaseResources();
}

// The built program in a process of its own, its settings written first.
TEST(EditorWindow, TheStandaloneWindowOpensAtTheStoredScale)
{
    // The program's state comes from the plug-in, which is the same product.
    juce::String programText;
    {
        auto plugin = instantiateVst3(44100.0, 512);
        ASSERT_NE(plugin, nullptr);
        juce::MemoryBlock state;
        plugin->getStateInformation(state);
        // The returned state is dropped: the call is made for programText, and its scale is
        // replaced in the loop below.
        withScale(state, 1.0, &programText);
    }
    ASSERT_FALSE(programText.isEmpty());

    for (const double scale : { 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        const juce::TemporaryFile home;
        ASSERT_TRUE(home.getFile().createDirectory());
        juce::var program = juce::JSON::parse(programText);
        if (auto* session = program.getProperty("Session Metadata", juce::var()).getDynamicObject())
            session->setProperty("GUIScalingFactor", scale);
        const juce::String text = juce::JSON::toString(program, true);
        // The byte count excludes the terminating NUL that the state must end with, so one byte is
        // appended separately.
        juce::MemoryBlock filterState(text.toRawUTF8(), text.getNumBytesAsUTF8());
        filterState.append("", 1);
        juce::PropertiesFile::Options options;
        options.applicationName = "Brelanza Tollan OD";
        options.filenameSuffix = ".settings";
        // The program keeps its settings in its own folder of the settings folder.
        const juce::File programRoot = home.getFile().getChildFile("root");
        // An absolute folder name takes the place of JUCE's default settings location, so the file
        // lands under the temporary root and not in the user's home.
        options.folderName = programRoot.getChildFile("config").getChildFile("Brelanza Tollan OD").getFullPathName();
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        {
            juce::PropertiesFile settings(options);
            settings.setValue("filterState", filterState.toBase64Encoding());
            ASSERT_TRUE(settings.saveIfNeeded());
        }

        ASSERT_FALSE(Corvane::test::copyProductResources(programRoot.getFullPathName().toStdString(), BRELANZA_RESOURCES));

        // One instance a machine: a start that finds another instance (another
        // checkout's test, say) hands over and exits, and is tried again.
        unsigned long window = 0;
        juce::Image picture;
        const int width = static_cast<int>(1600 * scale), height = static_cast<int>(900 * scale);
        bool shown = false;
        // Ends at the first attempt that shows the window. The window and picture are kept outside
        // the loop because the checks after it read them.
        for (int attempt = 0; attempt < 5 && ! shown; ++attempt)
        {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0)
            {
                setenv("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
                setenv("CORVANE_FOLDER_ROOT", programRoot.getFullPathName().toRawUTF8(), 1);
                const juce::String log = home.getFile().getChildFile("program.log").getFullPathName();
                // Mode "w" empties the log for each attempt and stderr is then appended to it, so
                // the log tells of the last attempt.
                freopen(log.toRawUTF8(), "w", stdout);
                freopen(log.toRawUTF8(), "a", stderr);
                execl(BRELANZA_STANDALONE, BRELANZA_STANDALONE, static_cast<char*>(nullptr));
                // Reached only if execl failed. _exit skips the exit handlers and stream flushing
                // inherited from the test process.
                _exit(127);
            }
            int status = 0;
            bool exited = false;
            shown = pumpUntil([&]
            {
                // This call reaps a child that has ended, so exited must be remembered: its pid
                // may not be signalled afterwards. Returning true ends the wait at once, and the
                // test of exited after the wait turns that into "not shown".
                if (waitpid(child, &status, WNOHANG) == child)
                {
                    exited = true;
                    return true;
                }
                window = findTopLevelWindow("Brelanza Tollan OD");
                if (window == 0)
                    return false;
                const juce::Rectangle<int> bounds = xWindowBounds(window);
                return bounds.getWidth() >= width && bounds.getHeight() >= height;
            }, 30000) && ! exited;
            if (shown)
            {
                // Painted once the top bar, the view and the footer all show,
                // and the settings button has learnt of the muted input.
                const auto editorAreaOf = [&](const juce::Image& p)
                {
                    // The side borders are taken as equal, and the editor is measured up from the
                    // bottom because the title bar's height is not known. For a picture of 1602 x
                    // 930 at scale 1 the frame is 1 and the editor starts at (1, 29).
                    const int frame = juce::jmax(0, (p.getWidth() - width) / 2);
                    return juce::Rectangle<int>(frame, p.getHeight() - frame - height, width, height);
                };
                pumpUntil([&]
                {
                    picture = captureXWindow(window);
                    return picture.isValid() && picture.getHeight() >= height
                        && editorPainted(picture, editorAreaOf(picture), scale)
                        && redOnSettingsButton(picture, editorAreaOf(picture), scale) > 0;
                }, 30000);
            }
            if (! exited)
            {
                kill(child, SIGTERM);
                // Up to 100 polls of 50 ms give the program about five seconds to end after
                // SIGTERM.
                for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i)
                    juce::Thread::sleep(50);
                // If the loop above has reaped the child, this returns -1 and not 0, so SIGKILL
                // goes just to a child still running. The blocking wait then leaves no zombie
                // behind.
                if (waitpid(child, &status, WNOHANG) == 0)
                {
                    kill(child, SIGKILL);
                    waitpid(child, &status, 0);
                }
            }
            else
                juce::Thread::sleep(3000);
        }
        ASSERT_TRUE(shown) << "the program's window appears at the stored size; found " << window << " of "
                           << xWindowBounds(window).toString() << "\n"
                           << home.getFile().getChildFile("program.log").loadFileAsString();
        ASSERT_TRUE(picture.isValid());
        EXPECT_TRUE(savePicture(picture, scale > 1.0 ? "standalone-2x.png" : "standalone-1x.png"));
        // The editor fills the window inside its frame; the title bar sits above it.
        const int frame = (picture.getWidth() - width) / 2;
        EXPECT_GE(frame, 0);
        EXPECT_LE(frame, 2);
        // Catches an uneven border too: a picture 1601 wide at scale 1 gives frame 0 by integer
        // division, and 1601 is not 1600.
        EXPECT_EQ(picture.getWidth(), width + 2 * frame);
        EXPECT_GT(picture.getHeight(), height + frame);
        const juce::Rectangle<int> editorArea(frame, picture.getHeight() - frame - height, width, height);
        checkEditorPicture(picture, editorArea, scale);
        // The program starts with its input muted: the settings button says so in red.
        EXPECT_GT(redOnSettingsButton(picture, editorArea, scale), 0) << "a red badge on the settings button";
    }
}
} // namespace Corvane::IntegrationTest
