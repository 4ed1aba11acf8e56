/*
 * Asks the update service over HTTP on a one-thread pool and keeps the version and changelog texts
 * it gets. One job makes two requests to the same address, the first for the version and the
 * second for the changelog, then triggers the listeners and clears the refreshing flag. The
 * results are written and read under the listeners' lock, which also orders registration against
 * the end of a query. A separate lock guards the pointer to the open stream, so that the
 * destructor can cancel it.
 */
#include "views/update/PluginVersionChecker.h"

#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"

namespace
{
const char* const serverErrorText = "Server replied with error";
const char* const unexpectedResponseText = "Unexpected response from server";

// Only web addresses are asked; anything else counts as no address.
bool isWebAddress(const juce::String& address)
{
    return address.startsWithIgnoreCase("http://") || address.startsWithIgnoreCase("https://");
}
} // namespace

class PluginVersionChecker::QueryJob : public juce::ThreadPoolJob
{
public:
    explicit QueryJob(PluginVersionChecker& owner) : juce::ThreadPoolJob("Version check"), owner(owner) {}

    JobStatus runJob() override
    {
        owner.runQuery(*this);
        return jobHasFinished;
    }

private:
    PluginVersionChecker& owner;
};

PluginVersionChecker::PluginVersionChecker()
    : PluginVersionChecker(Corvane::juce_ext::toJuce(PluginProperties::getUpdateServiceUrl()),
                           Corvane::juce_ext::toJuce(PluginProperties::getInstance().getVersionString(0)),
                           Corvane::juce_ext::toJuce(PluginProperties::getDownloadUrl()))
{
}

// The latest version starts as the installed one, so a non-empty installed version reads as
// upToDate until the first query has an answer or fails.
PluginVersionChecker::PluginVersionChecker(const juce::String& serviceUrl, const juce::String& installedVersion,
                                           const juce::String& downloadUrl)
    : changelogErrorText(getChangelogErrorText()),
      serviceUrl(serviceUrl),
      downloadUrl(downloadUrl),
      latestVersion(installedVersion),
      installedVersion(installedVersion)
{
    asyncRefresh();
}

PluginVersionChecker::~PluginVersionChecker()
{
    // The job stops at its next look at the flag or when curl next waits on
    // the cancelled stream, instead of the pool force-stopping its thread.
    {
        // fetch checks the flag and publishes its stream under this same lock, so either the
        // stream is seen and cancelled here or fetch sees the flag and never connects.
        const juce::ScopedLock lock(streamLock);
        stopping.store(true, std::memory_order_release);
        if (openStream != nullptr)
            openStream->cancel();
    }
    // Outside the lock, because the job needs it to clear openStream before it can end. The wait
    // is at most ten seconds.
    threadPool.removeAllJobs(true, 10000);
}

const char* PluginVersionChecker::getChangelogErrorText() noexcept
{
    return "There was an error getting the changelog from the update server.";
}

void PluginVersionChecker::asyncRefresh()
{
    // Testing and claiming in one atomic step lets only one caller queue a job. A call during a
    // query is dropped, not queued for later.
    if (refreshing.exchange(true, std::memory_order_acq_rel))
        return;
    threadPool.addJob(new QueryJob(*this), true);
}

void PluginVersionChecker::addListener(juce::AsyncUpdater* listener)
{
    if (listener == nullptr)
        return;
    // Under the lock the job either has not triggered yet (it will see this
    // listener) or has ended the query (so this one learns the state now).
    const juce::ScopedLock lock(listeners.getLock());
    listeners.addIfNotAlreadyThere(listener);
    if (! refreshing.load(std::memory_order_acquire))
        listener->triggerAsyncUpdate();
}

void PluginVersionChecker::removeListener(juce::AsyncUpdater* listener)
{
    // Waits for the array's lock, which runQuery holds while it triggers. An update triggered
    // before that may still be pending in the updater.
    listeners.removeAllInstancesOf(listener);
}

PluginVersionChecker::UpdateStatus PluginVersionChecker::compare(const juce::String& installed,
                                                                 const juce::String& latest)
{
    if (latest.isEmpty())
        return noLatestVersion;
    // Runs of digits compare as numbers, so 1.9.0 against 1.10.0 gives a negative result and
    // updateAvailable, where plain text order would say the opposite.
    const int c = installed.compareNatural(latest, false);
    return c == 0 ? upToDate : c < 0 ? updateAvailable : newerThanLatest;
}

PluginVersionChecker::UpdateStatus PluginVersionChecker::getUpdateStatus() const
{
    const juce::ScopedLock lock(listeners.getLock());
    return versionQueryFailed ? noLatestVersion : compare(installedVersion, latestVersion);
}

// True for everything but a known newer version, so also after a failed query.
bool PluginVersionChecker::isUpToDate() const
{
    return getUpdateStatus() != updateAvailable;
}

juce::String PluginVersionChecker::getInstalledVersion() const
{
    const juce::ScopedLock lock(listeners.getLock());
    return installedVersion;
}

// After a failed query this is still the last version received, or the installed one if none was;
// only the status shows the failure.
juce::String PluginVersionChecker::getLatestVersion() const
{
    const juce::ScopedLock lock(listeners.getLock());
    return latestVersion;
}

juce::String PluginVersionChecker::getUpdateSummary() const
{
    const juce::ScopedLock lock(listeners.getLock());
    return updateSummary;
}

juce::String PluginVersionChecker::getChangelogContent() const
{
    const juce::ScopedLock lock(listeners.getLock());
    return changelogContent;
}

juce::String PluginVersionChecker::getDownloadUrl() const
{
    // One page serves every operating-system family.
    return downloadUrl.replace(" ", "_");
}

// The job ------------------------------------------------------------------------

bool PluginVersionChecker::shouldStop(juce::ThreadPoolJob& job) const
{
    return job.shouldExit() || stopping.load(std::memory_order_acquire);
}

// Both requests finish before anyone is told, so a listener finds the results of both. Triggering
// only posts a message, so no listener code runs under the lock.
void PluginVersionChecker::runQuery(juce::ThreadPoolJob& job)
{
    fetchLatestVersion(job);
    fetchLatestChangelog(job);

    const juce::ScopedLock lock(listeners.getLock());
    // A checker being destroyed tells nobody: its listeners may be going too.
    if (! shouldStop(job))
        for (juce::AsyncUpdater* listener : listeners)
            listener->triggerAsyncUpdate();
    refreshing.store(false, std::memory_order_release);
}

PluginVersionChecker::Answer PluginVersionChecker::fetch(juce::ThreadPoolJob& job)
{
    Answer answer;
    if (! isWebAddress(serviceUrl) || shouldStop(job))
        return answer;

    // The address goes out exactly as configured.
    juce::WebInputStream stream(juce::URL::createWithoutParsing(serviceUrl), false);
    stream.withExtraHeaders("Content-Type: application/json");
    stream.withConnectionTimeout(connectionTimeoutMs);
    {
        const juce::ScopedLock lock(streamLock);
        if (stopping.load(std::memory_order_acquire))
            return answer;
        openStream = &stream;
    }

    juce::MemoryBlock body;
    bool withinLimit = true;
    if (stream.connect(nullptr) && ! shouldStop(job))
    {
        answer.connected = true;
        answer.statusCode = stream.getStatusCode();
        char chunk[4096];
        while (! shouldStop(job))
        {
            const int read = stream.read(chunk, static_cast<int>(sizeof(chunk)));
            if (read <= 0)
                break;
            // Checked before appending, so the body never passes 65536 bytes: exactly that many
            // are accepted, one more makes the whole answer unusable.
            if (body.getSize() + static_cast<size_t>(read) > static_cast<size_t>(maxBodyBytes))
            {
                withinLimit = false;
                break;
            }
            body.append(chunk, static_cast<size_t>(read));
        }
    }

    {
        // The stream is local to this call, so the pointer is cleared before it goes out of scope.
        const juce::ScopedLock lock(streamLock);
        openStream = nullptr;
    }

    // Any other status leaves the object void but connected true, which is how callers tell an
    // unexpected response from no connection.
    if (answer.connected && answer.statusCode == 200 && withinLimit && ! shouldStop(job))
        answer.object = UpdateAnswer::parseObject(body.getData(), body.getSize());
    return answer;
}

juce::String PluginVersionChecker::fetchLatestVersion(juce::ThreadPoolJob& job)
{
    const Answer answer = fetch(job);
    juce::String error = answer.connected ? unexpectedResponseText : serverErrorText;
    juce::String version;
    const bool usable = UpdateAnswer::readVersion(answer.object, version);

    // Taken after the network work, so the getters on the message thread do not wait for a
    // request.
    const juce::ScopedLock lock(listeners.getLock());
    versionQueryFailed = ! usable;
    if (! usable)
        return error;
    latestVersion = version;
    return {};
}

juce::String PluginVersionChecker::fetchLatestChangelog(juce::ThreadPoolJob& job)
{
    const Answer answer = fetch(job);
    const juce::ScopedLock lock(listeners.getLock());
    if (! answer.object.isObject())
    {
        // A failure replaces the earlier texts, whereas a failed version query keeps the earlier
        // version.
        updateSummary = changelogErrorText;
        changelogContent = changelogErrorText;
        return answer.connected ? unexpectedResponseText : serverErrorText;
    }
    updateSummary = UpdateAnswer::textOf(answer.object.getProperty("lastUpdateSummary", juce::var()));
    changelogContent = UpdateAnswer::textOf(answer.object.getProperty("content", juce::var()));
    return {};
}
