/*
 * Times the update check against a test server: tearing down a checker or its view while the
 * server stalls, and one complete query. Each benchmark reports manual time taken from the
 * high-resolution clock, so building objects, waiting for requests and sleeping stay out of the
 * result.
 */
#include "app/application/PraxelAudioApplication.h"
#include "tests/views/update/UpdateTestServer.h"
#include "ui/GeneratedResources.h"
#include "views/update/SoftwareUpdateViewComponent.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
using update_test::UpdateTestServer;

double secondsSince(juce::int64 startTicks)
{
    // Seconds are the unit SetIterationTime expects.
    return juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - startTicks);
}

void waitForRequests(const UpdateTestServer& server, int count)
{
    // Gives up after 5000 sleeps of 1 ms, about five seconds or more, and returns without saying
    // whether the count was reached.
    for (int i = 0; i < 5000 && server.countRequests() < count; ++i)
        juce::Thread::sleep(1);
}

UpdateTestServer::Reply stalled()
{
    UpdateTestServer::Reply reply;
    reply.stall = true;
    return reply;
}

// A checker destroyed while its query waits on a server that never answers.
void BM_DestroyCheckerMidQuery(benchmark::State& state)
{
    BenchResources::setup();
    UpdateTestServer server;
    server.setDefaultReply(stalled());
    for (auto _ : state)
    {
        auto checker = std::make_unique<PluginVersionChecker>(server.url(), "1.0.0", juce::String());
        waitForRequests(server, server.countRequests() + 1);
        juce::Thread::sleep(50);
        const juce::int64 start = juce::Time::getHighResolutionTicks();
        // The only step between the two clock readings, so the result is the destructor's time
        // alone.
        checker.reset();
        state.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(BM_DestroyCheckerMidQuery)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Closing the last update view mid-query, as an editor's end does: the
// shared checker goes with it.
void BM_CloseUpdateViewMidQuery(benchmark::State& state)
{
    BenchResources::setup();
    UpdateTestServer server;
    server.setDefaultReply(stalled());
    // Set before the application and the view exist and removed after both are gone. setenv copies
    // the text, so the temporary string from url() may end here.
    setenv("BRELANZA_UPDATE_SERVICE_URL", server.url().toRawUTF8(), 1);
    auto application = std::make_unique<PraxelAudioApplication>();
    for (auto _ : state)
    {
        juce::Component editor;
        editor.setSize(1600, 900);
        auto view = std::make_unique<SoftwareUpdateViewComponent>(*application, "SoftwareUpdateViewComponent");
        // The parent does not own the view: the unique_ptr does, and JUCE's Component destructor
        // detaches it from the parent.
        editor.addChildComponent(*view);
        waitForRequests(server, server.countRequests() + 1);
        juce::Thread::sleep(50);
        const juce::int64 start = juce::Time::getHighResolutionTicks();
        view.reset();
        state.SetIterationTime(secondsSince(start));
    }
    application.reset();
    unsetenv("BRELANZA_UPDATE_SERVICE_URL");
}
BENCHMARK(BM_CloseUpdateViewMidQuery)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// One whole query, both requests, against the local server.
void BM_FullQuery(benchmark::State& state)
{
    BenchResources::setup();
    UpdateTestServer server;
    UpdateTestServer::Reply reply;
    reply.body = update_test::answer("1.0.1");
    server.setDefaultReply(reply);
    PluginVersionChecker checker(server.url(), "1.0.0", juce::String());
    // A query still running from construction has to end first, or its time would leak into the
    // first measurement.
    while (checker.isRefreshing())
        juce::Thread::sleep(1);
    for (auto _ : state)
    {
        const juce::int64 start = juce::Time::getHighResolutionTicks();
        checker.asyncRefresh();
        // Yields instead of sleeping, since a 1 ms sleep would coarsen the measured end.
        while (checker.isRefreshing())
            juce::Thread::yield();
        state.SetIterationTime(secondsSince(start));
    }
    // The server answers 1.0.1 to a checker at 1.0.0, so an available update is the expected
    // outcome. It is checked once, after the last query.
    if (checker.getUpdateStatus() != PluginVersionChecker::updateAvailable)
        state.SkipWithError("the query failed");
}
BENCHMARK(BM_FullQuery)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
} // namespace
