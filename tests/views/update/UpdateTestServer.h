#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace update_test
{
// A small HTTP server on 127.0.0.1 for the version check: it records every
// request and answers each path as told. Each connection gets its own thread,
// so a stalled answer holds up nothing else; all of them end with the server.
class UpdateTestServer
{
public:
    struct Request
    {
        juce::String method;
        juce::String target;
        juce::StringPairArray headers;
    };

    struct Reply
    {
        int status = 200;
        std::string body;
        // The body is sent this many times over, made on the fly.
        size_t repeat = 1;
        int delayMs = 0;
        // Never answers; holds the connection until the server ends.
        bool stall = false;
        // Sends the headers and this many body bytes, then stalls.
        size_t stallAfterBytes = 0;
        // Closes the connection without a word.
        bool drop = false;
        // A redirect's target (status 302 unless another is given).
        juce::String location;
    };

    UpdateTestServer();
    ~UpdateTestServer();

    int getPort() const noexcept { return port; }
    // The address of a path on this server.
    juce::String url(const juce::String& path = "/update") const;

    // The reply for requests whose target is the path (query included), and
    // the one for every other target.
    void setReply(const juce::String& target, const Reply& reply);
    void setDefaultReply(const Reply& reply);

    std::vector<Request> getRequests() const;
    int countRequests(const juce::String& target = {}) const;
    // Body bytes the last finished answer got out before it ended.
    size_t getLastBytesSent() const noexcept { return lastBytesSent.load(); }
    // Answers finished (sent, refused or cut) so far.
    int countFinishedAnswers() const noexcept { return finishedAnswers.load(); }

private:
    void acceptLoop();
    void serve(std::unique_ptr<juce::StreamingSocket> socket);
    Reply replyFor(const juce::String& target) const;
    // False when the server is stopping.
    bool pause(int milliseconds) const;

    juce::StreamingSocket listener;
    int port = 0;
    std::atomic<bool> stopping { false };
    mutable std::mutex mutex;
    std::vector<Request> requests;
    std::map<juce::String, Reply> replies;
    Reply defaultReply;
    std::vector<std::thread> connections;
    std::thread acceptThread;
    std::atomic<size_t> lastBytesSent { 0 };
    std::atomic<int> finishedAnswers { 0 };
};

// A JSON answer of the update service.
std::string answer(const char* version, const char* summary = "Faster amp models.",
                   const char* content = "1.0.1: Faster amp models.");

// A port on which nothing listens.
int closedPort();
} // namespace update_test
