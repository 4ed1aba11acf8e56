#include "ui/platform/ExternalLauncher.h"

namespace
{
ExternalLauncher::Function& currentFunction()
{
    static ExternalLauncher::Function function;
    return function;
}
} // namespace

bool ExternalLauncher::launch(const juce::String& target)
{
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

bool ExternalLauncher::launchWithDesktop(const juce::String& target)
{
    if (target.startsWithIgnoreCase("https://") || target.startsWithIgnoreCase("http://"))
        return juce::URL(target).launchInDefaultBrowser();

    if (!juce::File::isAbsolutePath(target))
        return false;
    const juce::File file(target);
    if (!file.exists())
        return false;
    return file.startAsProcess();
}
