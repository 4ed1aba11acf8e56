// The built standalone program as a user starts it: a subprocess on this
// test's own virtual display, with its home and product folders in a fresh
// temporary folder, stopped by a signal.
#include "support/TempFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const char* const title = "Brelanza Tollan OD";

std::string programPath()
{
    return BRELANZA_STANDALONE_PROGRAM;
}

// Whether a copy of the program runs, from any build: it allows one per
// machine, so a start beside it would only hand over and end.
bool aCopyRuns()
{
    const std::string name = fs::path(programPath()).filename().string();
    for (const auto& entry : fs::directory_iterator("/proc"))
    {
        std::error_code error;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
        if (! error && exe.filename() == name)
            return true;
    }
    return false;
}

// Another build's tests may be running theirs: wait for it to end.
bool noCopyRunsWithin(std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (aCopyRuns())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(200ms);
    }
    return true;
}

struct WindowInfo
{
    int x = 0, y = 0, width = 0, height = 0;
};

bool sameGeometry(const WindowInfo& a, const WindowInfo& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

class Display
{
public:
    Display() : display(XOpenDisplay(nullptr)) {}
    ~Display()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    bool ok() const { return display != nullptr; }

    int screenWidth() const { return DisplayWidth(display, DefaultScreen(display)); }
    int screenHeight() const { return DisplayHeight(display, DefaultScreen(display)); }

    // The mapped top-level windows titled so.
    std::vector<WindowInfo> windowsTitled(const char* name)
    {
        std::vector<WindowInfo> found;
        ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
        unsigned int count = 0;
        XSync(display, False);
        if (XQueryTree(display, root, &root, &parent, &children, &count) == 0)
            return found;
        for (unsigned int i = 0; i < count; ++i)
        {
            // JUCE names its windows in UTF-8, which XFetchName does not read.
            XTextProperty property {};
            if (XGetWMName(display, children[i], &property) == 0 || property.value == nullptr)
                continue;
            const bool match = std::string(reinterpret_cast<const char*>(property.value), property.nitems) == name;
            XFree(property.value);
            XWindowAttributes attributes {};
            if (match && XGetWindowAttributes(display, children[i], &attributes) != 0
                && attributes.map_state == IsViewable)
                found.push_back({ attributes.x, attributes.y, attributes.width, attributes.height });
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

private:
    ::Display* display;
};

class Program
{
public:
    // With an output file, what the program writes to its standard output
    // and error goes there.
    Program(const fs::path& home, const std::vector<std::string>& extraEnvironment = {}, fs::path outputFile = {})
        : output(std::move(outputFile))
    {
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry(*e);
            if (entry.rfind("HOME=", 0) != 0 && entry.rfind("CORVANE_FOLDER_ROOT=", 0) != 0
                && entry.rfind("XDG_", 0) != 0 && entry.rfind("JACK_DEFAULT_SERVER=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("HOME=" + home.string());
        env.push_back("CORVANE_FOLDER_ROOT=" + (home / "root").string());
        bool jackGiven = false;
        for (const std::string& entry : extraEnvironment)
        {
            env.push_back(entry);
            jackGiven = jackGiven || entry.rfind("JACK_DEFAULT_SERVER=", 0) == 0;
        }
        // Never a JACK server of the machine's, unless a test starts one.
        if (! jackGiven)
            env.push_back("JACK_DEFAULT_SERVER=brelanza-none-" + std::to_string(::getpid()));
        spawn();
    }

    // Starts it again, after it handed over to a copy another build ran.
    void restart()
    {
        if (pid > 0 && ! exited)
            return;
        exited = false;
        spawn();
    }

    ~Program()
    {
        if (pid > 0 && ! exited)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    bool started() const { return pid > 0; }

    // The exit status, once the program has ended within the time given.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout)
    {
        if (exited)
            return exitStatus;
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
            {
                exited = true;
                exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return exitStatus;
            }
            if (std::chrono::steady_clock::now() >= end)
                return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
    }

    std::optional<int> stop(int signal = SIGTERM)
    {
        ::kill(pid, signal);
        return waitForExit(20s);
    }

private:
    void spawn()
    {
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string path = programPath();
        char* argv[] = { path.data(), nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (! output.empty())
        {
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    fs::path output;
    std::vector<std::string> env;
    pid_t pid = -1;
    bool exited = false;
    int exitStatus = 0;
};

std::optional<WindowInfo> waitForWindow(Display& display, Program& program, std::chrono::seconds timeout = 120s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end)
    {
        if (const auto status = program.waitForExit(0ms))
        {
            // A copy another build started in the meantime took the one place
            // a machine has: wait for it, then start again.
            if (*status == 0 && aCopyRuns() && noCopyRunsWithin(180s))
            {
                program.restart();
                continue;
            }
            ADD_FAILURE() << "the program ended with status " << *status << " before it showed its window";
            return std::nullopt;
        }
        const auto windows = display.windowsTitled(title);
        if (! windows.empty())
        {
            // Settled once its size and place hold for a moment, however
            // long the program takes to lay itself out.
            std::this_thread::sleep_for(500ms);
            const auto settled = display.windowsTitled(title);
            if (! settled.empty() && settled.front().width > 0 && sameGeometry(settled.front(), windows.front()))
                return settled.front();
            continue;
        }
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

class StandaloneProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        if (! display.ok())
            GTEST_SKIP() << "the program needs a display";
        ASSERT_TRUE(noCopyRunsWithin(180s)) << "another copy of the program runs; it allows one per machine";
        const fs::path resources = fs::path(home.path) / "root" / "data" / "Varrowen" / title / "Resources";
        fs::create_directories(resources.parent_path());
        fs::create_directory_symlink(BRELANZA_RESOURCES, resources);
    }

    fs::path settingsFile() const
    {
        return fs::path(home.path) / "root" / "config" / title / (std::string(title) + ".settings");
    }

    void writeSettings(const std::string& values)
    {
        fs::create_directories(settingsFile().parent_path());
        std::ofstream(settingsFile()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                      << values << "</PROPERTIES>\n";
    }

    std::unique_ptr<juce::XmlElement> readSettings() const
    {
        return juce::parseXML(juce::File(settingsFile().string()));
    }

    static juce::String value(const juce::XmlElement& settings, const char* key)
    {
        for (auto* v : settings.getChildWithTagNameIterator("VALUE"))
            if (v->getStringAttribute("name") == key)
                return v->getStringAttribute("val");
        return "<absent>";
    }

    static const juce::XmlElement* child(const juce::XmlElement& settings, const char* key)
    {
        for (auto* v : settings.getChildWithTagNameIterator("VALUE"))
            if (v->getStringAttribute("name") == key)
                return v->getFirstChildElement();
        return nullptr;
    }

    Display display;
    Corvane::test::TempFolder home;
};
} // namespace

TEST_F(StandaloneProgram, FirstStartCentresItsWindowAndStoresItsSettingsOnQuit)
{
    Program program(home.path);
    ASSERT_TRUE(program.started());
    const auto window = waitForWindow(display, program);
    ASSERT_TRUE(window.has_value()) << "no window titled " << title;
    EXPECT_NEAR(window->x + window->width / 2, display.screenWidth() / 2, 2);
    EXPECT_NEAR(window->y + window->height / 2, display.screenHeight() / 2, 2);

    EXPECT_EQ(program.stop(), 0);
    const auto settings = readSettings();
    ASSERT_NE(settings, nullptr) << settingsFile();
    EXPECT_TRUE(settings->hasTagName("PROPERTIES"));
    EXPECT_EQ(value(*settings, "windowX"), juce::String(window->x));
    EXPECT_EQ(value(*settings, "windowY"), juce::String(window->y));
    EXPECT_EQ(value(*settings, "shouldMuteInput"), "1");
    EXPECT_TRUE(value(*settings, "filterState").containsChar('.'));
}

TEST_F(StandaloneProgram, NextStartsRestoreWhatTheFileHolds)
{
    int mutedHeight = 0;
    {
        writeSettings("  <VALUE name=\"windowX\" val=\"100\"/>\n  <VALUE name=\"windowY\" val=\"120\"/>\n");
        Program program(home.path);
        const auto window = waitForWindow(display, program);
        ASSERT_TRUE(window.has_value());
        EXPECT_EQ(window->x, 100);
        EXPECT_EQ(window->y, 120);
        mutedHeight = window->height;
        EXPECT_EQ(program.stop(), 0);
        const auto settings = readSettings();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(value(*settings, "windowX"), "100");
        EXPECT_EQ(value(*settings, "windowY"), "120");
    }
    {
        writeSettings("  <VALUE name=\"windowX\" val=\"-100\"/>\n  <VALUE name=\"windowY\" val=\"120\"/>\n"
                      "  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n");
        Program program(home.path);
        const auto window = waitForWindow(display, program);
        ASSERT_TRUE(window.has_value());
        EXPECT_NEAR(window->x + window->width / 2, display.screenWidth() / 2, 2);
        // Unmuted: no bar, and 30 pixels less.
        EXPECT_EQ(window->height, mutedHeight - 30);
        EXPECT_EQ(program.stop(), 0);
    }
}

TEST_F(StandaloneProgram, ASecondStartLeavesTheRunningOneAlone)
{
    Program first(home.path);
    ASSERT_TRUE(waitForWindow(display, first).has_value());
    const auto before = fs::exists(settingsFile()) ? fs::last_write_time(settingsFile()) : fs::file_time_type();

    Program second(home.path);
    EXPECT_EQ(second.waitForExit(5s), 0);
    EXPECT_EQ(display.windowsTitled(title).size(), 1u);
    const auto after = fs::exists(settingsFile()) ? fs::last_write_time(settingsFile()) : fs::file_time_type();
    EXPECT_EQ(before, after);

    EXPECT_EQ(first.stop(), 0);
}

TEST_F(StandaloneProgram, AnInterruptStoresTheStateAsATerminationDoes)
{
    Program program(home.path);
    ASSERT_TRUE(waitForWindow(display, program).has_value());
    EXPECT_EQ(program.stop(SIGINT), 0);
    const auto settings = readSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(value(*settings, "filterState").containsChar('.'));
    EXPECT_EQ(value(*settings, "shouldMuteInput"), "1");
}

// A settings file that cannot be read is kept aside with every byte it had;
// the program starts with its defaults and says so once, and the file it
// writes on quit is read at the next start without a word.
TEST_F(StandaloneProgram, ADamagedSettingsFileIsKeptAsideAndTheProgramStartsWithDefaults)
{
    std::string deep = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (int i = 0; i < 200000; ++i)
        deep += "<VALUE>";
    const std::string good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                             "  <VALUE name=\"windowX\" val=\"100\"/>\n  <VALUE name=\"windowY\" val=\"120\"/>\n"
                             "</PROPERTIES>\n";
    std::string binary;
    for (int i = 0; i < 2048; ++i)
        binary += static_cast<char>((i * 7919 + 13) % 256);
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "200,000 levels deep", deep },
        { "truncated", good.substr(0, good.size() * 2 / 3) },
        { "binary", binary },
    };
    const fs::path aside = settingsFile().string() + ".damaged";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(aside);
        fs::create_directories(settingsFile().parent_path());
        std::ofstream(settingsFile(), std::ios::binary) << c.bytes;
        {
            Program program(home.path);
            const auto window = waitForWindow(display, program);
            ASSERT_TRUE(window.has_value());
            // Defaults: the window at the centre, not where the readable part of the file had it.
            EXPECT_NEAR(window->x + window->width / 2, display.screenWidth() / 2, 2);
            bool told = false;
            for (const auto end = std::chrono::steady_clock::now() + 30s; ! told && std::chrono::steady_clock::now() < end;)
            {
                told = display.windowsTitled("Damaged settings").size() == 1;
                std::this_thread::sleep_for(50ms);
            }
            EXPECT_TRUE(told) << "no alert told of the damaged file";
            EXPECT_EQ(program.stop(), 0);
        }
        std::ifstream kept(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.bytes) << "the damaged file kept aside";
        const auto settings = readSettings();
        ASSERT_NE(settings, nullptr) << "a fresh settings file";
        EXPECT_TRUE(value(*settings, "filterState").containsChar('.'));

        Program next(home.path);
        ASSERT_TRUE(waitForWindow(display, next).has_value());
        EXPECT_EQ(next.stop(), 0);
        EXPECT_FALSE(fs::exists(settingsFile().string() + ".damaged-2")) << "the file written on quit was refused";
    }
}

namespace
{
// A JACK server of this test's own on the dummy driver.
class JackServer
{
public:
    explicit JackServer(std::string serverName) : name(std::move(serverName))
    {
        std::string jackd = "/usr/bin/jackd";
        std::vector<std::string> args { jackd, "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256" };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, jackd.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            pid = -1;
        ready = pid > 0 && run("JACK_DEFAULT_SERVER=" + name + " jack_wait -w -t 10 >/dev/null 2>&1") == 0;
    }
    ~JackServer()
    {
        if (pid > 0)
        {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }

    std::string ports() const
    {
        std::string out;
        FILE* pipe = ::popen(("JACK_DEFAULT_SERVER=" + name + " jack_lsp 2>/dev/null").c_str(), "r");
        if (pipe == nullptr)
            return out;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
        return out;
    }

    static int run(const std::string& command) { return std::system(command.c_str()); }

    std::string name;
    bool ready = false;

private:
    pid_t pid = -1;
};

const char* const jackSetup = "  <VALUE name=\"audioSetup\">\n"
                              "    <DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\""
                              " audioInputDeviceName=\"system\" audioDeviceRate=\"48000.0\""
                              " audioDeviceBufferSize=\"256\"/>\n"
                              "  </VALUE>\n";
} // namespace

TEST_F(StandaloneProgram, PlaysThroughAJackServerNamedInItsSettings)
{
    if (access("/usr/bin/jackd", X_OK) != 0)
        GTEST_SKIP() << "jackd is not installed";
    JackServer jack("brelanza-test-" + std::to_string(::getpid()));
    ASSERT_TRUE(jack.ready);

    writeSettings(jackSetup);
    Program program(home.path, { "JACK_DEFAULT_SERVER=" + jack.name });
    ASSERT_TRUE(waitForWindow(display, program).has_value());
    std::string ports;
    const auto portsDeadline = std::chrono::steady_clock::now() + 30s;
    while (ports.find(title) == std::string::npos && std::chrono::steady_clock::now() < portsDeadline)
    {
        std::this_thread::sleep_for(100ms);
        ports = jack.ports();
    }
    EXPECT_NE(ports.find(std::string(title) + ":"), std::string::npos) << ports;

    EXPECT_EQ(program.stop(), 0);
    const auto settings = readSettings();
    ASSERT_NE(settings, nullptr);
    const juce::XmlElement* setup = child(*settings, "audioSetup");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->getStringAttribute("deviceType"), "JACK");
}

TEST_F(StandaloneProgram, AJackSetupWithoutAServerRunsWithoutSound)
{
    writeSettings(jackSetup);
    Program program(home.path);
    ASSERT_TRUE(waitForWindow(display, program).has_value());
    EXPECT_EQ(program.stop(), 0);
}

// Without a JACK server, a start says so in one line instead of the JACK
// library's own reports of every failed connection; also when the stored
// setup names JACK, so the program tries to open it.
TEST_F(StandaloneProgram, AStartWithoutAJackServerSaysSoOnce)
{
    for (const bool jackStored : { false, true })
    {
        SCOPED_TRACE(jackStored ? "JACK stored" : "a first start");
        if (jackStored)
            writeSettings(jackSetup);
        const fs::path output = fs::path(home.path) / (jackStored ? "jack-stored.txt" : "first-start.txt");
        Program program(home.path, {}, output);
        ASSERT_TRUE(waitForWindow(display, program).has_value());
        EXPECT_EQ(program.stop(), 0);

        std::ifstream in(output);
        std::vector<std::string> mentions;
        for (std::string line; std::getline(in, line);)
        {
            // The library's own reports of a failed connection name no JACK.
            const juce::String text(line);
            if (text.containsIgnoreCase("jack") || text.containsIgnoreCase("connect to server"))
                mentions.push_back(line);
        }
        ASSERT_EQ(mentions.size(), 1u) << (mentions.empty() ? std::string("nothing") : mentions.back());
        EXPECT_EQ(mentions.front(), "JACK is not running: its devices are not offered until a JACK server is started.");
    }
}
