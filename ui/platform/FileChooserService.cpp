/*
 * Runs one file chooser at a time and passes its answer to a completion, unless a replacement
 * function takes the request. The running chooser and a shared flag, its token, are kept in
 * statics. Each callback holds its own token, so an answer from a dismissed chooser is recognised
 * and dropped even when a newer one is already open.
 */
#include "ui/platform/FileChooserService.h"

namespace
{
FileChooserService::Function& currentFunction()
{
    static FileChooserService::Function function;
    return function;
}

// The chooser must outlive launchAsync until its callback has run.
std::unique_ptr<juce::FileChooser>& runningChooser()
{
    static std::unique_ptr<juce::FileChooser> chooser;
    return chooser;
}

// True while the answer of the running chooser is still wanted.
std::shared_ptr<bool>& runningToken()
{
    static std::shared_ptr<bool> token;
    return token;
}
} // namespace

void FileChooserService::choose(const Request& request, Completion onChosen)
{
    if (auto& function = currentFunction())
        function(request, std::move(onChosen));
    else
        chooseWithDesktop(request, std::move(onChosen));
}

FileChooserService::Function FileChooserService::setFunction(Function replacement)
{
    auto previous = std::move(currentFunction());
    currentFunction() = std::move(replacement);
    return previous;
}

void FileChooserService::chooseWithDesktop(const Request& request, Completion onChosen)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Dismissing the previous chooser must not deliver its answer.
    if (auto& token = runningToken())
        *token = false;
    // Comes after the token is cleared, so a callback set off by the destruction finds it false.
    runningChooser().reset();

    auto token = std::make_shared<bool>(true);
    runningToken() = token;
    runningChooser() = std::make_unique<juce::FileChooser>(request.title, request.startLocation,
                                                           request.filePatterns);

    // Folders cannot be chosen in either mode, and saving over an existing file asks first.
    int flags = juce::FileBrowserComponent::canSelectFiles;
    flags |= request.mode == Mode::open ? juce::FileBrowserComponent::openMode
                                        : (juce::FileBrowserComponent::saveMode
                                           | juce::FileBrowserComponent::warnAboutOverwriting);

    runningChooser()->launchAsync(flags, [token, onChosen = std::move(onChosen)](const juce::FileChooser& chooser) {
        if (!*token)
            return;
        *token = false;
        // A copy, because onChosen may open another chooser, which destroys this one.
        const auto chosen = chooser.getResult();
        // Let go of the finished chooser once its callback has returned.
        juce::MessageManager::callAsync([token] {
            // If onChosen has started a new chooser by now, the tokens differ and the new one is
            // left alone.
            if (runningToken() == token)
            {
                runningChooser().reset();
                runningToken().reset();
            }
        });
        if (onChosen)
            onChosen(chosen);
    });
}
