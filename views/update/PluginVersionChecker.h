#pragma once

#include "app/application/SharedEditorObjects.h"
#include "views/update/UpdateAnswer.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>

/** Asks the update service in the background for the latest released version
    and its changelog, and tells its listeners (on the message thread, through
    their juce::AsyncUpdater) each time an answer was processed. One query runs
    at a time, on the checker's own pool thread; every public call is for the
    message thread. Destroying a checker mid-query cancels the query and returns
    within about a second. */
class PluginVersionChecker : public SharedEditorObjects::Object
{
public:
    enum UpdateStatus
    {
        upToDate = 0,
        updateAvailable = 1,
        newerThanLatest = 2,
        noLatestVersion = 3
    };

    // What the service may send: more is an unexpected response.
    static constexpr int maxBodyBytes = 64 * 1024;
    static constexpr int maxVersionLength = UpdateAnswer::maxVersionLength;
    static constexpr int connectionTimeoutMs = 5000;

    /** The addresses and installed version of PluginProperties (the addresses
        as the environment gives them now); queries at once. */
    PluginVersionChecker();
    /** Given addresses and version, for tests; queries at once. */
    PluginVersionChecker(const juce::String& serviceUrl, const juce::String& installedVersion,
                         const juce::String& downloadUrl);
    ~PluginVersionChecker() override;

    /** Starts a query unless one is queued or running. */
    void asyncRefresh();
    bool isRefreshing() const noexcept { return refreshing.load(std::memory_order_acquire); }

    /** Registers the updater once; when no query runs it is triggered at once,
        else when the running one ends. */
    void addListener(juce::AsyncUpdater* listener);
    /** After this returns, the job never triggers the updater again. */
    void removeListener(juce::AsyncUpdater* listener);

    bool isUpToDate() const;
    UpdateStatus getUpdateStatus() const;

    juce::String getInstalledVersion() const;
    juce::String getLatestVersion() const;
    juce::String getUpdateSummary() const;
    juce::String getChangelogContent() const;
    /** The download page, with every space made "_"; empty when none is set. */
    juce::String getDownloadUrl() const;
    const juce::String& getServiceUrl() const noexcept { return serviceUrl; }

    static const char* getChangelogErrorText() noexcept;

private:
    class QueryJob;

    struct Answer
    {
        bool connected = false;
        int statusCode = -1;
        // A JSON object within the limits, else void.
        juce::var object;
    };

    // Pool thread.
    void runQuery(juce::ThreadPoolJob& job);
    Answer fetch(juce::ThreadPoolJob& job);
    juce::String fetchLatestVersion(juce::ThreadPoolJob& job);
    juce::String fetchLatestChangelog(juce::ThreadPoolJob& job);
    bool shouldStop(juce::ThreadPoolJob& job) const;

    static UpdateStatus compare(const juce::String& installed, const juce::String& latest);

    const juce::String changelogErrorText;
    const juce::String serviceUrl;
    const juce::String downloadUrl;
    // Guarded by the listeners' lock.
    juce::String latestVersion;
    const juce::String installedVersion;
    juce::String updateSummary;
    juce::String changelogContent;
    // The last version query got no usable answer.
    bool versionQueryFailed = false;
    std::atomic<bool> refreshing { false };
    juce::Array<juce::AsyncUpdater*, juce::CriticalSection> listeners;

    // The stream the job has open, so the destructor can cancel it.
    juce::CriticalSection streamLock;
    juce::WebInputStream* openStream = nullptr;
    std::atomic<bool> stopping { false };

    // Last: destroyed first, after the destructor has stopped its job.
    juce::ThreadPool threadPool { 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginVersionChecker)
};
