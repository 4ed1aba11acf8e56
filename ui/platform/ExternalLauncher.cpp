/*
 * Hands web addresses and local paths to other programs, either through a replacement function or
 * through the desktop route. The launch overloads reduce their argument to a string and pick the
 * route; launchWithDesktop then sends web addresses to startBrowser and existing paths to JUCE. A
 * browser can fail twice: at once, as a false answer, or later, when its process ends badly and a
 * waiting thread posts the callback to the message thread. openWebAddress covers both with the
 * same alert.
 */
#include "ui/platform/ExternalLauncher.h"

#include "ui/popups/AlertHelper.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern "C" char** environ;

namespace
{
// An empty function means the desktop route is in force.
ExternalLauncher::Function& currentFunction()
{
    static ExternalLauncher::Function function;
    return function;
}
bool isWebAddress(const juce::String& target)
{
    return target.startsWithIgnoreCase("https://") || target.startsWithIgnoreCase("http://");
}

// The first of the programs that the PATH holds as an executable file.
juce::String findBrowser()
{
    const juce::StringArray folders = juce::StringArray::fromTokens(
        juce::SystemStats::getEnvironmentVariable("PATH", {}), ":", {});
    // Programs are the outer loop, so their order of preference beats the order of the PATH
    // folders.
    for (const juce::String& program : ExternalLauncher::getBrowserPrograms())
        for (const juce::String& folder : folders)
        {
            // An empty PATH entry would otherwise give a path in the root folder.
            if (folder.isEmpty())
                continue;
            const juce::String path = folder.trimCharactersAtEnd("/") + "/" + program;
            // Folders can pass the X_OK test too, hence the second check for a real file.
            if (access(path.toRawUTF8(), X_OK) == 0 && juce::File(path).existsAsFile())
                return path;
        }
    return {};
}

// Starts the browser on the address with no terminal to write to; a thread
// waits for it and reports a failure.
bool startBrowser(const juce::String& address, std::function<void()> failed)
{
    const juce::String program = findBrowser();
    if (program.isEmpty())
        return false;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Out of the host's process group, so its terminal's signals stay its own.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // posix_spawn takes mutable char pointers, so these copies must live until it returns. The
    // address is one argument and no shell reads it.
    std::string path = program.toStdString(), url = address.toStdString();
    char* arguments[] = { path.data(), url.data(), nullptr };
    pid_t child = 0;
    // Failure comes back as a nonzero error number. In that case no thread starts and failed is
    // never called, so the caller acts on the false answer alone.
    const int started = posix_spawn(&child, path.c_str(), &files, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (started != 0)
        return false;
    // The thread lasts as long as the child does, so it is detached rather than joined. Its wait
    // also reaps the child, which would otherwise stay a zombie.
    std::thread([child, failed = std::move(failed)] {
        int status = 0;
        // A host that ignores its children's ends has them reaped already: no news is good news.
        if (waitpid(child, &status, 0) == child && ! (WIFEXITED(status) && WEXITSTATUS(status) == 0) && failed)
            juce::MessageManager::callAsync(failed);
    }).detach();
    return true;
}

void showAddress(const juce::String& address, juce::Component* parent)
{
    AlertHelper::showMessageAlert(juce::MessageBoxIconType::InfoIcon, "No Web Browser",
                                  "No web browser could open the page. Its address is:\n\n" + address, "OK",
                                  parent != nullptr ? AlertHelper::findTopLevelEditor(parent) : nullptr, nullptr,
                                  nullptr);
}
} // namespace

const juce::StringArray& ExternalLauncher::getBrowserPrograms()
{
    static const juce::StringArray programs { "xdg-open", "x-www-browser", "sensible-browser", "firefox",
                                              "chromium", "google-chrome" };
    return programs;
}

void ExternalLauncher::openWebAddress(const juce::String& address, juce::Component* parent)
{
    // The browser may fail long after the view was deleted. The pointer is then null and the alert
    // appears on its own.
    juce::Component::SafePointer<juce::Component> over(parent);
    const auto tell = [address, over] { showAddress(address, over.getComponent()); };
    if (! isWebAddress(address))
        return;
    // Only the desktop route receives tell for a late failure; a replacement function can report
    // one only through its answer.
    const bool handedOver = currentFunction() ? currentFunction()(address) : launchWithDesktop(address, tell);
    if (! handedOver)
        tell();
}

bool ExternalLauncher::launch(const juce::String& target)
{
    // Trimming serves this test alone: the target is passed on as it came.
    if (target.trim().isEmpty())
        return false;
    if (auto& function = currentFunction())
        return function(target);
    return launchWithDesktop(target);
}

bool ExternalLauncher::launch(const juce::URL& url)
{
    return launch(url.toString(true));
}

bool ExternalLauncher::launch(const juce::File& fileOrFolder)
{
    if (fileOrFolder == juce::File())
        return false;
    return launch(fileOrFolder.getFullPathName());
}

ExternalLauncher::Function ExternalLauncher::setFunction(Function replacement)
{
    auto previous = std::move(currentFunction());
    currentFunction() = std::move(replacement);
    return previous;
}

bool ExternalLauncher::launchWithDesktop(const juce::String& target, std::function<void()> browserFailed)
{
    if (isWebAddress(target))
        return startBrowser(target, std::move(browserFailed));

    // Relative paths are turned away before a juce::File is built, since that class expects
    // absolute ones.
    if (!juce::File::isAbsolutePath(target))
        return false;
    const juce::File file(target);
    if (!file.exists())
        return false;
    return file.startAsProcess();
}
