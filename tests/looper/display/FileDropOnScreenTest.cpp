/*
 * Plays a file manager's part in an XDND drag against a real JUCE window and checks that the
 * dropped WAV becomes a take. The source has its own X connection, so its messages reach the
 * window through the X server like those of another program. Both ends run on one thread: the test
 * sends enter, position and drop in that order, and between them alternates answering selection
 * requests with pumping JUCE's messages. Without that alternation the window could ask for the
 * file list and get no reply.
 */
#include "looper/LooperTestSupport.h"
#include "looper/ui/VorloMainComponent.h"
#include "support/TempFolder.h"
#include "support/UiPainting.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

#include <gtest/gtest.h>

#include <functional>

// Last: Xlib defines names (Bool) that other headers use.
#include "support/TestDisplay.h"
#include <X11/Xatom.h>
#undef KeyPress

namespace
{
// A desktop program dragging files: its own connection, window and XDND selection.
class XdndSource
{
public:
    explicit XdndSource(juce::String uriList) : uris(std::move(uriList))
    {
        // With no display this stays null and the constructor stops early, so callers must check
        // isOpen() before sending or serving.
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        selection = XInternAtom(display, "XdndSelection", False);
        uriType = XInternAtom(display, "text/uri-list", False);
        // The drop target asks this selection's owner for the files, so ownership must be in place
        // before XdndEnter is sent.
        XSetSelectionOwner(display, selection, window, CurrentTime);
        // Requests on two connections have no order between them; waiting for the server here
        // makes the ownership visible to JUCE's connection first.
        XSync(display, False);
    }

    ~XdndSource()
    {
        if (display == nullptr)
            return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    bool isOpen() const { return display != nullptr; }

    void send(::Window target, const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.display = display;
        e.xclient.window = target;
        e.xclient.message_type = XInternAtom(display, type, False);
        e.xclient.format = 32;
        // XDND carries the source window in the first slot of each message, which tells the target
        // where to reply.
        e.xclient.data.l[0] = static_cast<long>(window);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(display, target, False, NoEventMask, &e);
        XFlush(display);
    }

    // Hands the file list to whoever asks for the selection.
    void serve()
    {
        // XPending never blocks, while XNextEvent would on an empty queue and stall the pumping of
        // the window that is to send the next request.
        while (XPending(display) > 0)
        {
            XEvent e;
            XNextEvent(display, &e);
            // Status messages from the target are dropped here too; the test is paced by
            // exchange() and not by them.
            if (e.type != SelectionRequest)
                continue;
            const auto& r = e.xselectionrequest;
            XEvent reply {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            // None tells the requestor that the conversion was refused; it stays so for a target
            // other than text/uri-list.
            reply.xselection.property = None;
            if (r.target == uriType)
            {
                const auto text = uris.toStdString();
                // The data must be on the requestor's window before SelectionNotify goes out,
                // since that event says it is ready to read.
                XChangeProperty(display, r.requestor, r.property, uriType, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
                reply.xselection.property = r.property;
            }
            XSendEvent(display, r.requestor, False, NoEventMask, &reply);
            XFlush(display);
        }
    }

    ::Display* display = nullptr;
    ::Window window = 0;
    Atom selection = 0, uriType = 0;
    juce::String uris;
};
} // namespace

TEST(FileDropOnScreenTest, AFileDraggedFromTheDesktopBecomesATake)
{
    if (!Corvane::test::displayReadyForWindows)
        GTEST_SKIP() << "a desktop drag needs a display";
    LooperTest::ensureMessageManager();
    PraxelLookAndFeelImpl lookAndFeel;
    Corvane::test::ScopedDefaultLookAndFeel asDefault { lookAndFeel };
    auto engine = LooperTest::makeEngine(48000.0f);
    Corvane::test::TempFolder folder;
    const juce::File wav(folder / "drum loop.wav");
    // 4800 frames at 48000 Hz are 0.1 s; file and engine share the rate, so the take is expected
    // to have exactly 4800 samples.
    juce::AudioBuffer<float> audio(2, 4800);
    audio.clear();
    audio.setSample(0, 100, 0.5f);
    ASSERT_TRUE(LooperTest::writeWav(wav, audio, 48000.0, 16));

    auto window = std::make_unique<juce::Component>();
    window->setSize(1600, 820);
    auto view = std::make_unique<VorloMainComponent>(*engine);
    window->addAndMakeVisible(*view);
    view->setBounds(0, 0, 1600, 820);
    window->addToDesktop(0);
    window->setVisible(true);
    LooperTest::pumpFor(200);
    ASSERT_NE(window->getPeer(), nullptr);
    const auto target = static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(window->getPeer()->getNativeHandle()));

    // A file URI with a space, as file managers escape it; onto the third row.
    XdndSource source("file://" + juce::URL::addEscapeChars(wav.getFullPathName(), false) + "\r\n");
    ASSERT_TRUE(source.isOpen());
    // 72 + 81 * 2 + 40 = 274: two rows of 81 below the top 72, then 40 into the third row, which
    // is track index 2.
    const auto at = view->localPointToGlobal(juce::Point<int>(700, 72 + 81 * 2 + 40));
    // XDND packs root coordinates as x in the high 16 bits and y in the low ones: (700, 274) gives
    // 700 * 65536 + 274 = 45875474.
    const long position = (static_cast<long>(at.x) << 16) | static_cast<long>(at.y);
    // JUCE reads the display when its connection has news; a message it ignores gives it some, so
    // nothing the connection has already queued waits for the next real event.
    auto exchange = [&](int ms, std::function<bool()> done = {}) {
        // A step paced by its count of rounds; an awaited one with a deadline of seconds.
        const auto end = juce::Time::getMillisecondCounter() + (done ? 10000u : static_cast<juce::uint32>(ms) * 10);
        // For ms = 150 the loop ends at i = 30, after 30 sleeps of 5 ms and wake messages at i =
        // 0, 10 and 20; the deadline of 1500 ms only matters on a slow machine. With done given,
        // ms has no influence.
        for (int i = 0; juce::Time::getMillisecondCounter() < end; ++i)
        {
            source.serve();
            LooperTest::pumpMessages();
            if (done ? done() : i * 5 >= ms)
                break;
            if (i % 10 == 0)
                source.send(target, "BrelanzaWake", 0, 0, 0, 0);
            juce::Thread::sleep(5);
        }
    };
    // The top byte is the protocol version, 3; the low bit left at 0 says that the offered types
    // are all in the three slots that follow.
    source.send(target, "XdndEnter", 3L << 24, static_cast<long>(source.uriType), None, None);
    exchange(150);
    source.send(target, "XdndPosition", 0, position, CurrentTime,
                static_cast<long>(XInternAtom(source.display, "XdndActionCopy", False)));
    exchange(150);
    source.send(target, "XdndDrop", 0, CurrentTime, 0, 0);
    exchange(300, [&] { return !engine->getTrack(2).getTakes().empty(); });

    const auto takes = engine->getTrack(2).getTakes();
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0]->file, wav);
    EXPECT_EQ(takes[0]->getNumAudioSamples(), 4800);
    EXPECT_TRUE(takes[0]->imported);

    // The view was built on a reference to the engine and is a child of the window, so it goes
    // first and the engine last.
    view.reset();
    window.reset();
    engine.reset();
}
