/*
 * Drives PluginVersionChecker against a test HTTP server and checks what it makes of the answers,
 * how often it asks, whom it tells and how it stops. The server's reply is set before a checker is
 * built, because building one already starts a query; settle() then waits for that query and the
 * results are read. One query is two GET requests, so request counts go up in twos. Probe objects
 * count the notifications a listener gets, and messages have to be pumped for these to arrive.
 */
#include "UpdateFixture.h"

#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "support/HostileJSON.h"

#include <memory>
#include <vector>

namespace update_test
{
namespace
{
using Status = PluginVersionChecker::UpdateStatus;
using Reply = UpdateTestServer::Reply;

// Stands in for both the summary and the changelog when a whole answer is unusable, so the tests
// compare against this one copy.
const juce::String errorText = PluginVersionChecker::getChangelogErrorText();

// Gives each test its own message loop and server. Checkers are locals of the test bodies, so they
// are gone before the server and the message loop are taken down.
class VersionCheckerTest : public testing::Test
{
protected:
    std::unique_ptr<PluginVersionChecker> makeChecker(const juce::String& address,
                                                      const juce::String& installed = "1.0.0")
    {
        return std::make_unique<PluginVersionChecker>(address, installed, juce::String());
    }

    // Declared before the server, so JUCE's message manager exists first and is destroyed last.
    juce::ScopedJuceInitialiser_GUI gui;
    UpdateTestServer server;
};
} // namespace

// Versions have to be compared part by part as numbers. As text "1.0.10" would sort before
// "1.0.9", and the two cases with these versions would come out swapped.
TEST_F(VersionCheckerTest, ComparesTheAnsweredVersionWithTheInstalledOne)
{
    const struct
    {
        const char* installed;
        const char* answered; // null: no "version" member
        Status status;
        bool upToDate;
    } cases[] = {
        { "1.0.0", "1.0.0", PluginVersionChecker::upToDate, true },
        { "1.0.0", "1.0.1", PluginVersionChecker::updateAvailable, false },
        { "1.0.0", "0.9.9", PluginVersionChecker::newerThanLatest, true },
        { "1.0.9", "1.0.10", PluginVersionChecker::updateAvailable, false },
        { "1.0.10", "1.0.9", PluginVersionChecker::newerThanLatest, true },
        { "1.0.0", "", PluginVersionChecker::noLatestVersion, true },
        { "1.0.0", nullptr, PluginVersionChecker::noLatestVersion, true },
    };
    for (const auto& c : cases)
    {
        // Set before makeChecker(), since the constructor's own query is the one that gets this
        // reply.
        server.setDefaultReply(ok(answer(c.answered)));
        auto checker = makeChecker(server.url(), c.installed);
        ASSERT_TRUE(settle(*checker));
        const juce::String what = juce::String(c.installed) + " against " + (c.answered ? c.answered : "(none)");
        EXPECT_EQ(checker->getUpdateStatus(), c.status) << what;
        // Follows from the status: an available update is the one status here that reads as not up
        // to date. A missing version therefore does not send the user looking for an update.
        EXPECT_EQ(checker->isUpToDate(), c.upToDate) << what;
        EXPECT_EQ(checker->getInstalledVersion(), c.installed) << what;
        // The reply differs from case to case in its version alone, so summary and changelog are
        // expected even where the version is empty or missing.
        EXPECT_EQ(checker->getUpdateSummary(), "Faster amp models.") << what;
        EXPECT_EQ(checker->getChangelogContent(), "1.0.1: Faster amp models.") << what;
    }
}

TEST_F(VersionCheckerTest, EachRefreshSendsTwoPlainGetsToTheAddressAsConfigured)
{
    server.setDefaultReply(ok(answer("1.0.1")));
    // The escaped space and the query string must reach the server unchanged: decoding or escaping
    // them a second time would change the target compared below.
    const juce::String target = "/api/v2/latest%20release?product=Tollan&os=linux";
    auto checker = makeChecker(server.url(target));
    ASSERT_TRUE(settle(*checker));

    const std::vector<UpdateTestServer::Request> requests = server.getRequests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests)
    {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, target);
        EXPECT_EQ(request.headers["Content-Type"], "application/json");
        // An empty length means the request carries no body.
        EXPECT_EQ(request.headers["Content-Length"], "");
    }

    checker->asyncRefresh();
    ASSERT_TRUE(settle(*checker));
    // Two requests from the construction and two from the refresh make four.
    EXPECT_EQ(server.countRequests(target), 4);
}

TEST_F(VersionCheckerTest, RefreshesAskedForDuringAQueryJoinIt)
{
    Reply slow = ok(answer("1.0.1"));
    // Holds the answer back so that both refreshes below fall inside the query the constructor
    // started.
    slow.delayMs = 150;
    server.setDefaultReply(slow);
    auto checker = makeChecker(server.url());
    EXPECT_TRUE(checker->isRefreshing());
    checker->asyncRefresh();
    checker->asyncRefresh();
    ASSERT_TRUE(settle(*checker));
    // Gives a wrongly queued further query time to reach the server before the count. Three
    // separate queries would make six requests instead of two.
    pump(100);
    EXPECT_EQ(server.countRequests(), 2);
}

TEST_F(VersionCheckerTest, ListenersLearnOfEachAnswerOnceWhenAddedIdleOrDuringAQuery)
{
    // Long enough that a loaded machine still asks before the answer comes.
    Reply slow = ok(answer("1.0.1"));
    slow.delayMs = 1500;
    server.setDefaultReply(slow);
    auto checker = makeChecker(server.url());

    Probe duringQuery;
    checker->addListener(&duringQuery);
    // Adding the same listener twice must still lead to one update, not two.
    checker->addListener(&duringQuery);
    pump(50);
    EXPECT_EQ(duringQuery.updates, 0) << "told before the answer";
    ASSERT_TRUE(settle(*checker));
    EXPECT_EQ(duringQuery.updates, 1);
    EXPECT_EQ(checker->getUpdateStatus(), PluginVersionChecker::updateAvailable);

    Probe whileIdle;
    // No query is running now, so adding the listener must itself bring the news of the answer
    // already held.
    checker->addListener(&whileIdle);
    EXPECT_TRUE(pumpUntil([&] { return whileIdle.updates == 1; }));
    pump(50);
    EXPECT_EQ(whileIdle.updates, 1);
    EXPECT_EQ(duringQuery.updates, 1) << "a late listener tells only itself";
    EXPECT_EQ(server.countRequests(), 2) << "a late listener starts no query";

    // Both probes are declared after the checker and so are destroyed before it; they are taken
    // off first so that it keeps no pointer to a dead listener.
    checker->removeListener(&duringQuery);
    checker->removeListener(&whileIdle);
}

// Many listeners come and go on the message thread while queries run and end;
// under the thread sanitizer this also checks the hand-over.
TEST_F(VersionCheckerTest, RemovedListenersAreNeverTriggeredAgain)
{
    server.setDefaultReply(ok(answer("1.0.1")));
    auto checker = makeChecker(server.url());

    constexpr int rounds = 40;
    std::vector<std::unique_ptr<Probe>> probes;
    for (int round = 0; round < rounds; ++round)
    {
        for (int i = 0; i < 5; ++i)
        {
            probes.push_back(std::make_unique<Probe>());
            checker->addListener(probes.back().get());
        }
        checker->asyncRefresh();
        // The length of the pump cycles through 1, 2, 3 and 4, so the removals meet the running
        // query at different moments.
        pump(1 + round % 4);
        // Half of them leave at once, as a closing view does.
        for (size_t i = probes.size() - 5; i < probes.size(); i += 2)
        {
            checker->removeListener(probes[i].get());
            // Removal stops new triggers, but one made earlier may still wait in the message
            // queue. Cancelling it lets the counts taken next stand still.
            probes[i]->cancelPendingUpdate();
        }
        // Counts of the removed probes before more messages run. The loop after the pump visits
        // the same probes in the same order, so k picks the matching count.
        std::vector<int> frozen;
        for (size_t i = probes.size() - 5; i < probes.size(); i += 2)
            frozen.push_back(probes[i]->updates);
        pump(2);
        size_t k = 0;
        for (size_t i = probes.size() - 5; i < probes.size(); i += 2)
            EXPECT_EQ(probes[i]->updates, frozen[k++]) << "round " << round;
    }
    ASSERT_TRUE(settle(*checker));
    for (size_t i = 0; i < probes.size(); ++i)
    {
        // Each round adds exactly five probes, so i % 5 is the offset within the round and the odd
        // ones are those never removed. For example, probe 8 has offset 3 and stayed, while probe
        // 9 has offset 4 and left.
        if (i % 5 % 2 == 1)
        {
            EXPECT_GE(probes[i]->updates, 1) << "a listener that stayed learns of the last answer";
        }
    }
    // Runs over all probes, also those removed in their round, so removing a listener that is no
    // longer registered has to be harmless. It must come before the vector is destroyed, which
    // happens before the checker goes.
    for (auto& probe : probes)
        checker->removeListener(probe.get());
}

// Two kinds of bad answer are told apart. If the answer as a whole fails, summary and changelog
// both become the error text; if just the version is refused, the text sent with it is still
// shown. Either way there is no latest version.
TEST_F(VersionCheckerTest, AnAnswerThatCannotBeUsedReadsAsAConnectionError)
{
    // The body is a good answer, so the status code alone must cause the refusal.
    Reply notFound = ok(answer("1.0.1"));
    notFound.status = 404;
    Reply array = ok("[\"1.0.1\"]");
    Reply empty = ok("");
    Reply huge = ok(std::string(1024 * 1024, ' '));
    // Sends the 1 MiB block ten times, 10 MiB in all.
    huge.repeat = 10;
    Reply script = ok(answer("1.0.0<script>"));
    Reply beta = ok(answer("1.0 beta"));
    Reply number = ok("{\"version\": 1.1, \"lastUpdateSummary\": \"s\", \"content\": \"c\"}");
    // Digits and dots throughout, so its length is the reason for refusal and not its characters.
    Reply longVersion = ok(answer("1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.1"));
    Reply nested = ok(std::string(60000, '['));
    Reply nestedObjects;
    // Builds well-formed JSON, 300 objects each inside the last, so depth is the only thing wrong
    // with it. The deepest nesting accepted in these tests is 256.
    for (int i = 0; i < 300; ++i)
        nestedObjects.body += "{\"a\":";
    nestedObjects.body += "1" + std::string(300, '}');
    Reply truncated = ok(answer("1.0.1").substr(0, 20));
    // The version here is readable; the stray bytes in another member must spoil the whole answer.
    Reply notUtf8 = ok("{\"version\": \"1.0.1\", \"content\": \"\xff\xfe\xc3\"}");
    Reply html = ok("<html><body>Service moved</body></html>");
    Reply dropped;
    dropped.drop = true;
    Reply serverError = ok("{\"error\": \"busy\"}");
    serverError.status = 500;

    const struct
    {
        const char* name;
        Reply reply;
        bool serverDown;
        const char* summary; // null: the error text
    } cases[] = {
        { "server down", {}, true, nullptr },
        { "404 with a JSON body", notFound, false, nullptr },
        { "500", serverError, false, nullptr },
        { "200 with an array", array, false, nullptr },
        { "200 with an empty body", empty, false, nullptr },
        { "200 with 10 MB", huge, false, nullptr },
        { "truncated JSON", truncated, false, nullptr },
        { "text that is not UTF-8", notUtf8, false, nullptr },
        { "HTML", html, false, nullptr },
        { "dropped connection", dropped, false, nullptr },
        { "60,000 [", nested, false, nullptr },
        { "300 nested objects", nestedObjects, false, nullptr },
        { "version with a script", script, false, "Faster amp models." },
        { "version with words", beta, false, "Faster amp models." },
        { "version as a number", number, false, "s" },
        { "version over 32 characters", longVersion, false, "Faster amp models." },
    };
    for (const auto& c : cases)
    {
        server.setDefaultReply(c.reply);
        // A port nobody listens on makes the connection itself fail, which no reply of the running
        // server could show.
        const juce::String address =
            c.serverDown ? "http://127.0.0.1:" + juce::String(closedPort()) + "/update" : server.url();
        auto checker = makeChecker(address);
        ASSERT_TRUE(settle(*checker)) << c.name;
        EXPECT_EQ(checker->getUpdateStatus(), PluginVersionChecker::noLatestVersion) << c.name;
        EXPECT_TRUE(checker->isUpToDate()) << c.name;
        // With no usable version the checker reports the installed one, which is makeChecker()'s
        // default of 1.0.0.
        EXPECT_EQ(checker->getLatestVersion(), "1.0.0") << c.name << ": the refused text is not kept";
        const juce::String summary = c.summary != nullptr ? juce::String(c.summary) : errorText;
        EXPECT_EQ(checker->getUpdateSummary(), summary) << c.name;
        if (c.summary == nullptr)
        {
            EXPECT_EQ(checker->getChangelogContent(), errorText) << c.name;
        }
    }
}

// Nesting beyond the bound is refused on the pool thread that reads the
// answer, however the strings before it hide the brackets; the bound itself
// is read, quotes and backslashes in strings as they were sent.
TEST_F(VersionCheckerTest, AnswersNestedTooDeeplyAreRefusedOnTheQueryThread)
{
    // After the C++ escapes the JSON holds \" and \\, which the parser must turn into one quote
    // and one backslash.
    const std::string members = "\"version\": \"1.0.1\", \"lastUpdateSummary\": \"Faster amp models.\", "
                                "\"content\": \"Quotes \\\" and ' and a backslash \\\\ stay\", ";
    for (const auto& c : Corvane::test::hostileJSON(members))
    {
        // Keeps each text within the size limit, so that a refusal can be put down to nesting and
        // not to length.
        ASSERT_LE(c.text.size(), static_cast<size_t>(PluginVersionChecker::maxBodyBytes)) << c.name;
        server.setDefaultReply(ok(c.text));
        auto checker = makeChecker(server.url());
        ASSERT_TRUE(settle(*checker)) << c.name;
        EXPECT_EQ(checker->getUpdateStatus(), PluginVersionChecker::noLatestVersion) << c.name;
        EXPECT_EQ(checker->getUpdateSummary(), errorText) << c.name;
    }

    // Exactly 256 levels must still be read in full, which fixes the limit from the accepted side.
    server.setDefaultReply(ok(Corvane::test::nestedJSON(members, 256)));
    auto checker = makeChecker(server.url());
    ASSERT_TRUE(settle(*checker));
    EXPECT_EQ(checker->getUpdateStatus(), PluginVersionChecker::updateAvailable);
    EXPECT_EQ(checker->getUpdateSummary(), "Faster amp models.");
    EXPECT_EQ(checker->getChangelogContent(), "Quotes \" and ' and a backslash \\ stay");
}

TEST_F(VersionCheckerTest, AHugeBodyIsNotReadToItsEnd)
{
    Reply huge = ok(std::string(1024 * 1024, ' '));
    // Makes 256 MiB, far more than could be passed off as data already under way when the client
    // stops reading.
    huge.repeat = 256;
    server.setDefaultReply(huge);
    auto checker = makeChecker(server.url());
    ASSERT_TRUE(settle(*checker));
    EXPECT_EQ(checker->getUpdateStatus(), PluginVersionChecker::noLatestVersion);
    // The server notices the closed connection in its own time, possibly after the checker has
    // finished. Both answers must have ended before the byte count means anything.
    ASSERT_TRUE(pumpUntil([&] { return server.countFinishedAnswers() == 2; }));
    EXPECT_LT(server.getLastBytesSent(), huge.body.size() * huge.repeat) << "the client hung up early";
}

TEST_F(VersionCheckerTest, AFailureLastsUntilALaterQuerySucceeds)
{
    server.setDefaultReply(ok(answer("1.0.1")));
    auto checker = makeChecker(server.url());
    ASSERT_TRUE(settle(*checker));
    ASSERT_EQ(checker->getUpdateStatus(), PluginVersionChecker::updateAvailable);

    // Carries a newer, valid version under a failing status, so neither 1.0.2 nor the earlier
    // 1.0.1 may show afterwards.
    Reply notFound = ok(answer("1.0.2"));
    notFound.status = 404;
    server.setDefaultReply(notFound);
    checker->asyncRefresh();
    ASSERT_TRUE(settle(*checker));
    EXPECT_EQ(checker->getUpdateStatus(), PluginVersionChecker::noLatestVersion)
        << "an old answer does not stand in for a failed one";
    EXPECT_EQ(checker->getUpdateSummary(), errorText);

    server.setDefaultReply(ok(answer("1.0.0", "Nothing new.", "All of it.")));
    checker->asyncRefresh();
    ASSERT_TRUE(settle(*checker));
    EXPECT_EQ(checker->getUpdateStatus(), PluginVersionChecker::upToDate);
    EXPECT_EQ(checker->getUpdateSummary(), "Nothing new.");
    EXPECT_EQ(checker->getChangelogContent(), "All of it.");
}

// Each of the two requests goes first to the old path and then to the new one, so both paths count
// two.
TEST_F(VersionCheckerTest, ARedirectIsFollowedAndItsAnswerCounts)
{
    Reply moved;
    moved.location = "/moved/here";
    server.setReply("/update", moved);
    server.setReply("/moved/here", ok(answer("1.0.3", "Moved.")));
    auto checker = makeChecker(server.url());
    ASSERT_TRUE(settle(*checker));
    EXPECT_EQ(checker->getUpdateStatus(), PluginVersionChecker::updateAvailable);
    EXPECT_EQ(checker->getLatestVersion(), "1.0.3");
    EXPECT_EQ(checker->getUpdateSummary(), "Moved.");
    EXPECT_EQ(server.countRequests("/update"), 2);
    EXPECT_EQ(server.countRequests("/moved/here"), 2);
}

TEST_F(VersionCheckerTest, WithNoWebAddressNothingIsAskedAndTheCheckFails)
{
    // A file address and one without a scheme must be turned down before any request, yet the
    // listener still hears of the failed check once.
    for (const char* address : { "", "file:///etc/hostname", "127.0.0.1/update" })
    {
        Probe probe;
        auto checker = makeChecker(address);
        checker->addListener(&probe);
        ASSERT_TRUE(settle(*checker)) << address;
        EXPECT_TRUE(pumpUntil([&] { return probe.updates == 1; })) << address;
        EXPECT_EQ(checker->getUpdateStatus(), PluginVersionChecker::noLatestVersion) << address;
        EXPECT_EQ(checker->getUpdateSummary(), errorText) << address;
        checker->removeListener(&probe);
    }
    EXPECT_EQ(server.countRequests(), 0);
}

// Covers a server that never answers, one that stops after 10,000 of 262,144 bytes and one that
// answers after four seconds. The last is longer than the two seconds allowed, so the destructor
// cannot just wait for the answer.
TEST_F(VersionCheckerTest, DestroyedMidQueryItStopsWithinTwoSecondsAndTellsNobody)
{
    Reply stalled;
    stalled.stall = true;
    Reply midBody = ok(std::string(4096, ' '));
    midBody.repeat = 64;
    midBody.stallAfterBytes = 10000;
    Reply slow = ok(answer("1.0.1"));
    slow.delayMs = 4000;
    const struct
    {
        const char* name;
        Reply reply;
    } cases[] = { { "no answer", stalled }, { "half a body", midBody }, { "a late answer", slow } };
    for (const auto& c : cases)
    {
        server.setDefaultReply(c.reply);
        // Declared before the checker and left registered, so it outlives the checker and can
        // catch an update sent during destruction.
        Probe probe;
        auto checker = makeChecker(server.url());
        checker->addListener(&probe);
        const int before = server.countRequests();
        ASSERT_TRUE(pumpUntil([&] { return server.countRequests() > before; })) << c.name;
        // Lets the request get under way, so that destruction falls in the middle of the exchange.
        pump(100);

        const juce::int64 start = juce::Time::getHighResolutionTicks();
        checker.reset();
        EXPECT_LT(millisecondsSince(start), 2000.0) << c.name;
        // Would deliver an update still posted by the destroyed checker, which the count below
        // would show.
        pump(200);
        EXPECT_EQ(probe.updates, 0) << c.name;
    }
}

TEST_F(VersionCheckerTest, TheDefaultCheckerTakesTheProductsSettingsAsTheEnvironmentGivesThem)
{
    server.setDefaultReply(ok(answer("1.0.1")));
    {
        ScopedEnvironment service("BRELANZA_UPDATE_SERVICE_URL", server.url("/from-environment"));
        ScopedEnvironment download("BRELANZA_DOWNLOAD_URL", "https://downloads.test/Brelanza Tollan OD/linux");
        EXPECT_EQ(Corvane::juce_ext::toJuce(PluginProperties::getUpdateServiceUrl()), server.url("/from-environment"));
        PluginVersionChecker checker;
        ASSERT_TRUE(settle(checker));
        EXPECT_EQ(checker.getInstalledVersion(), "1.0.0");
        // The spaces in the configured path come back as underscores.
        EXPECT_EQ(checker.getDownloadUrl(), "https://downloads.test/Brelanza_Tollan_OD/linux");
        EXPECT_EQ(server.countRequests("/from-environment"), 2);
    }
    // Clears both variables outright, so the second half does not depend on what the end of the
    // scope left in them.
    unsetenv("BRELANZA_UPDATE_SERVICE_URL");
    unsetenv("BRELANZA_DOWNLOAD_URL");
    EXPECT_TRUE(PluginProperties::getUpdateServiceUrl().isEmpty());
    EXPECT_TRUE(PluginProperties::getDownloadUrl().isEmpty());
    PluginVersionChecker checker;
    ASSERT_TRUE(settle(checker));
    EXPECT_EQ(checker.getUpdateStatus(), PluginVersionChecker::noLatestVersion);
    EXPECT_EQ(checker.getDownloadUrl(), "");
    // The two requests are those of the first checker; the one without an address added none.
    EXPECT_EQ(server.countRequests(), 2);
}
} // namespace update_test
