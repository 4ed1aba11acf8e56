// The built VST3 bundle in a host made of JUCE's own hosting classes, on a
// display of its own: a bare one, as build servers and validators have, and
// one readied as a desktop's window manager leaves it.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Last: Xlib defines names that JUCE's headers use.
#include <X11/Xlib.h>

namespace
{
// The atoms that JUCE asks for by name without creating them, and that a
// window manager or desktop creates on its display.
constexpr const char* windowManagerAtoms[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_FULLSCREEN",
    "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
};

bool displayHasNoWindowManagerAtoms()
{
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    bool bare = true;
    for (const char* name : windowManagerAtoms)
        bare = bare && XInternAtom(display, name, True) == None;
    XCloseDisplay(display);
    return bare;
}

// A desktop's display: the atoms are made on a connection that stays open,
// as a window manager's does, for the life of the test program.
bool prepareDisplayAsADesktop()
{
    static ::Display* windowManager = XOpenDisplay(nullptr);
    if (windowManager == nullptr)
        return false;
    for (const char* name : windowManagerAtoms)
        XInternAtom(windowManager, name, False);
    XSync(windowManager, False);
    return true;
}

// JUCE is started by the test itself, after the display is as it wants it:
// its windowing reads the atoms when it first opens the display. The test
// program stands for a host that is a JUCE application, whose windowing
// handles X errors itself instead of leaving them to Xlib, which ends the
// process on any.
class JuceRuntime : public testing::Environment
{
public:
    static void start()
    {
        if (juce() == nullptr)
        {
            juce::JUCEApplicationBase::createInstance = &noApplicationObject;
            juce() = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }
    }
    void TearDown() override { juce().reset(); }

private:
    static juce::JUCEApplicationBase* noApplicationObject() { return nullptr; }
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI>& juce()
    {
        static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> instance;
        return instance;
    }
};
[[maybe_unused]] testing::Environment* const juceRuntime = testing::AddGlobalTestEnvironment(new JuceRuntime);

bool pumpUntil(const std::function<bool()>& done, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle(double rate, int block)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // <bundle>.vst3/Contents/<architecture>-linux/<name>.so
    const juce::File bundle = juce::File(juce::CharPointer_UTF8(BRELANZA_VST3_MODULE))
                                  .getParentDirectory()
                                  .getParentDirectory()
                                  .getParentDirectory();
    format.findAllTypesForFile(types, bundle.getFullPathName());
    if (types.size() != 1)
    {
        ADD_FAILURE() << types.size() << " plug-ins found in " << bundle.getFullPathName();
        return nullptr;
    }
    juce::String error;
    auto instance = format.createInstanceFromDescription(*types.getFirst(), rate, block, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
}

juce::MemoryBlock stateOf(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    return state;
}

// The deepest window below the given one that has the size, which for a
// host's window is the plug-in's own view embedded in it.
::Window findWindowOfSize(::Display* display, ::Window parent, int width, int height)
{
    ::Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0)
        return 0;
    ::Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        found = findWindowOfSize(display, children[i], width, height);
        XWindowAttributes attributes {};
        if (found == 0 && XGetWindowAttributes(display, children[i], &attributes) != 0
            && attributes.width == width && attributes.height == height)
            found = children[i];
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// The windows directly on the screen, shown or not.
int topLevelWindowCount()
{
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return -1;
    ::Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &up, &children, &count);
    if (children != nullptr)
        XFree(children);
    XCloseDisplay(display);
    return static_cast<int>(count);
}

// A left click at a point of the plug-in's view, sent through the X server
// to the plug-in's own window, as the user's click reaches it.
bool clickInPluginView(::Window hostWindow, int width, int height, int x, int y)
{
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const ::Window view = findWindowOfSize(display, hostWindow, width, height);
    if (view != 0)
    {
        XWarpPointer(display, None, view, 0, 0, 0, 0, x, y);
        ::Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(display, view, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        for (const int type : { ButtonPress, ButtonRelease })
        {
            XButtonEvent event {};
            event.type = type;
            event.display = display;
            event.window = view;
            event.root = DefaultRootWindow(display);
            event.time = CurrentTime;
            event.x = x;
            event.y = y;
            event.x_root = rootX;
            event.y_root = rootY;
            event.button = Button1;
            event.state = type == ButtonRelease ? Button1Mask : 0;
            event.same_screen = True;
            XSendEvent(display, view, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                       reinterpret_cast<XEvent*>(&event));
            XSync(display, False);
        }
    }
    XCloseDisplay(display);
    return view != 0;
}

// Audio blocks on a thread of their own, as a host's audio thread runs
// them, for as long as the object lives.
class AudioThread
{
public:
    explicit AudioThread(juce::AudioPluginInstance& pluginToRun, int blockSize)
        : plugin(pluginToRun), block(blockSize), thread([this] { run(); })
    {
    }
    ~AudioThread()
    {
        stop = true;
        thread.join();
    }
    int blocksRun() const { return blocks.load(); }
    bool outputStayedFinite() const { return finite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        float phase = 0.0f;
        while (! stop.load())
        {
            for (int i = 0; i < block; ++i, phase += 0.05f)
                buffer.setSample(0, i, 0.3f * std::sin(phase));
            buffer.copyFrom(1, 0, buffer, 0, 0, block);
            plugin.processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    if (! std::isfinite(buffer.getSample(c, i)))
                        finite = false;
            ++blocks;
            // A host's audio thread waits for the device between blocks.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    juce::AudioPluginInstance& plugin;
    const int block;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread thread;
};

// The zoom steps the editor's resize button cycles through, from the
// default scale on: one full turn ends where it began.
constexpr double zoomCycle[] = { 1.0, 1.5, 2.0, 0.55, 0.75 };
constexpr double startScale = 0.75;

// The product's editor in a host's window, its zoom stepped through by its
// own resize button, hidden and deleted, three times over.
void openZoomAndCloseTheEditorThreeTimes()
{
    ASSERT_NE(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);
    auto plugin = loadBundle(48000.0, 256);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);
    const juce::MemoryBlock before = stateOf(*plugin);
    {
        AudioThread audio(*plugin, 256);
        for (int cycle = 0; cycle < 3; ++cycle)
        {
            SCOPED_TRACE(cycle);
            juce::DocumentWindow window("Host", juce::Colours::black, juce::DocumentWindow::closeButton);
            window.setUsingNativeTitleBar(false);
            window.setTopLeftPosition(0, 0);
            const int hostWindows = topLevelWindowCount();
            std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
            ASSERT_NE(editor, nullptr);
            window.setContentNonOwned(editor.get(), true);
            window.setVisible(true);
            const auto showsAt = [&](double scale)
            {
                const int width = static_cast<int>(1600 * scale), height = static_cast<int>(900 * scale);
                return editor->getWidth() == width && editor->getHeight() == height && window.isShowing();
            };
            ASSERT_TRUE(pumpUntil([&] { return showsAt(startScale); }, 20000))
                << editor->getWidth() << " x " << editor->getHeight();
            // The plug-in's view lives inside the host's window; a window of
            // its own would stand on the screen beside it, hidden or not.
            EXPECT_EQ(topLevelWindowCount(), hostWindows) << "the plug-in made a desktop window";
            double scale = startScale;
            for (const double next : zoomCycle)
            {
                SCOPED_TRACE(next);
                const auto* peer = window.getPeer();
                ASSERT_NE(peer, nullptr);
                const auto hostWindow = reinterpret_cast<::Window>(peer->getNativeHandle());
                // The resize button sits at (40, 40) of the design.
                const int at = static_cast<int>(std::lround(40 * scale));
                // The view may not be mapped at its new size at once.
                ASSERT_TRUE(pumpUntil([&]
                {
                    return clickInPluginView(hostWindow, editor->getWidth(), editor->getHeight(), at, at);
                }, 20000));
                EXPECT_TRUE(pumpUntil([&] { return showsAt(next); }, 20000))
                    << editor->getWidth() << " x " << editor->getHeight();
                scale = next;
            }
            window.setVisible(false);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
            window.clearContentComponent();
            editor.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        }
        EXPECT_GT(audio.blocksRun(), 0);
        EXPECT_TRUE(audio.outputStayedFinite());
    }
    // The editor stores its scale within a tick of a zoom; after a full turn
    // and the last close the state is what it was before the first open.
    EXPECT_TRUE(pumpUntil([&] { return stateOf(*plugin) == before; }, 10000))
        << "the processor's state is unchanged";
    plugin->releaseResources();
}

// Ends the test program when a round has not finished in time: a hang would
// otherwise wait for the test runner's limit and say nothing of where.
class Watchdog
{
public:
    explicit Watchdog(int seconds) : limit(seconds), thread([this] { run(); }) {}
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    void feed()
    {
        const std::lock_guard<std::mutex> hold(lock);
        fed = std::chrono::steady_clock::now();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> hold(lock);
        while (! stop)
        {
            wake.wait_for(hold, std::chrono::milliseconds(200));
            if (! stop && std::chrono::steady_clock::now() - fed > std::chrono::seconds(limit))
            {
                std::fprintf(stderr, "a round hung for %d s\n", limit);
                std::abort();
            }
        }
    }

    const int limit;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::chrono::steady_clock::time_point fed = std::chrono::steady_clock::now();
    std::thread thread;
};

// What a validator does between its tests: a fresh instance right after the
// last one went, its editor opened and closed, every parameter set, read and
// written as text while the editor shows, then the instance released, all
// on the message thread. Nothing of an instance (a timer, a posted call, a
// lock) may outlive it into the next.
void makeEditAndReleaseFreshInstances(int rounds)
{
    Watchdog watchdog(60);
    juce::Random random(7);
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE(round);
        watchdog.feed();
        auto plugin = loadBundle(48000.0, 512);
        ASSERT_NE(plugin, nullptr);
        plugin->prepareToPlay(48000.0, 512);
        {
            juce::DocumentWindow window("Host", juce::Colours::black, juce::DocumentWindow::closeButton);
            window.setUsingNativeTitleBar(false);
            std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
            ASSERT_NE(editor, nullptr);
            window.setContentNonOwned(editor.get(), true);
            window.setVisible(true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
            for (int pass = 0; pass < 2; ++pass)
                for (juce::AudioProcessorParameter* parameter : plugin->getParameters())
                {
                    parameter->setValue(random.nextFloat());
                    const float value = parameter->getValue();
                    EXPECT_TRUE(std::isfinite(value));
                    (void) parameter->getText(value, 64);
                    (void) parameter->getCurrentValueAsText();
                }
            juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
            window.setVisible(false);
            window.clearContentComponent();
            editor.reset();
        }
        plugin->releaseResources();
        plugin.reset();
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}
} // namespace

TEST(HostedEditor, OpensZoomsAndClosesOnADisplayWithoutAWindowManager)
{
    ASSERT_TRUE(displayHasNoWindowManagerAtoms()) << "the test needs a display of its own, untouched";
    JuceRuntime::start();
    openZoomAndCloseTheEditorThreeTimes();
}

TEST(HostedEditor, OpensZoomsAndClosesOnADesktopsDisplay)
{
    ASSERT_TRUE(prepareDisplayAsADesktop()) << "the test needs a display";
    JuceRuntime::start();
    openZoomAndCloseTheEditorThreeTimes();
}

TEST(HostedEditor, FreshInstancesComeAndGoWhileEditorsOpenAndParametersChange)
{
    ASSERT_TRUE(prepareDisplayAsADesktop()) << "the test needs a display";
    JuceRuntime::start();
    makeEditAndReleaseFreshInstances(15);
}
