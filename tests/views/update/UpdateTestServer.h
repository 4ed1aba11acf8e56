#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <csignal>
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

namespace detail
{
// Bounds every wait, so a test that goes wrong still ends.
constexpr int stallLimitMs = 20000;

inline juce::String reasonOf(int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

inline bool sendAll(juce::StreamingSocket& socket, const char* data, size_t size)
{
    while (size > 0)
    {
        if (socket.waitUntilReady(false, 200) < 0)
            return false;
        const int sent = socket.write(data, static_cast<int>(juce::jmin<size_t>(size, 16384)));
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}
} // namespace detail

// A JSON answer of the update service.
inline std::string answer(const char* version, const char* summary = "Faster amp models.",
                          const char* content = "1.0.1: Faster amp models.")
{
    juce::DynamicObject::Ptr object = new juce::DynamicObject();
    if (version != nullptr)
        object->setProperty("version", version);
    if (summary != nullptr)
        object->setProperty("lastUpdateSummary", summary);
    if (content != nullptr)
        object->setProperty("content", content);
    return juce::JSON::toString(juce::var(object.get())).toStdString();
}

// A port on which nothing listens.
inline int closedPort()
{
    juce::StreamingSocket socket;
    if (! socket.createListener(0, "127.0.0.1"))
        return 9;
    const int port = socket.getBoundPort();
    socket.close();
    return port;
}

inline UpdateTestServer::UpdateTestServer()
{
    // A client that hangs up mid-answer must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    if (listener.createListener(0, "127.0.0.1"))
        port = listener.getBoundPort();
    acceptThread = std::thread([this] { acceptLoop(); });
}

inline UpdateTestServer::~UpdateTestServer()
{
    stopping = true;
    acceptThread.join();
    listener.close();
    std::vector<std::thread> running;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        running.swap(connections);
    }
    for (std::thread& connection : running)
        connection.join();
}

inline juce::String UpdateTestServer::url(const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String(port) + path;
}

inline void UpdateTestServer::setReply(const juce::String& target, const Reply& reply)
{
    const std::lock_guard<std::mutex> lock(mutex);
    replies[target] = reply;
}

inline void UpdateTestServer::setDefaultReply(const Reply& reply)
{
    const std::lock_guard<std::mutex> lock(mutex);
    defaultReply = reply;
}

inline std::vector<UpdateTestServer::Request> UpdateTestServer::getRequests() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

inline int UpdateTestServer::countRequests(const juce::String& target) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    int count = 0;
    for (const Request& request : requests)
        if (target.isEmpty() || request.target == target)
            ++count;
    return count;
}

inline UpdateTestServer::Reply UpdateTestServer::replyFor(const juce::String& target) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = replies.find(target);
    return found != replies.end() ? found->second : defaultReply;
}

inline bool UpdateTestServer::pause(int milliseconds) const
{
    for (int waited = 0; waited < milliseconds; waited += 10)
    {
        if (stopping)
            return false;
        juce::Thread::sleep(10);
    }
    return ! stopping;
}

inline void UpdateTestServer::acceptLoop()
{
    while (! stopping)
    {
        if (listener.waitUntilReady(true, 2) <= 0)
            continue;
        std::unique_ptr<juce::StreamingSocket> socket(listener.waitForNextConnection());
        if (socket == nullptr)
            continue;
        const std::lock_guard<std::mutex> lock(mutex);
        connections.emplace_back([this, s = socket.release()]() mutable {
            serve(std::unique_ptr<juce::StreamingSocket>(s));
        });
    }
}

inline void UpdateTestServer::serve(std::unique_ptr<juce::StreamingSocket> socket)
{
    // The request head, up to its blank line.
    std::string head;
    char c = 0;
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 5000;
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536)
    {
        if (stopping || juce::Time::getMillisecondCounter() > deadline)
            return;
        if (socket->waitUntilReady(true, 5) <= 0)
            continue;
        if (socket->read(&c, 1, false) != 1)
            return;
        head.push_back(c);
    }

    juce::StringArray lines = juce::StringArray::fromLines(juce::String(head));
    Request request;
    const juce::StringArray requestLine = juce::StringArray::fromTokens(lines[0], " ", {});
    request.method = requestLine[0];
    request.target = requestLine[1];
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].containsChar(':'))
            request.headers.set(lines[i].upToFirstOccurrenceOf(":", false, false).trim(),
                                lines[i].fromFirstOccurrenceOf(":", false, false).trim());
    {
        const std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
    }

    const Reply reply = replyFor(request.target);
    size_t sent = 0;
    const auto finish = [&] {
        lastBytesSent = sent;
        ++finishedAnswers;
    };
    if (reply.drop)
        return finish();
    if (reply.stall)
    {
        pause(detail::stallLimitMs);
        return finish();
    }
    if (reply.delayMs > 0 && ! pause(reply.delayMs))
        return finish();

    const int status = reply.location.isNotEmpty() && reply.status == 200 ? 302 : reply.status;
    const size_t length = reply.body.size() * reply.repeat;
    juce::String header = "HTTP/1.1 " + juce::String(status) + " " + detail::reasonOf(status) + "\r\n";
    header << "Content-Type: application/json\r\n";
    if (reply.location.isNotEmpty())
        header << "Location: " << reply.location << "\r\n";
    header << "Content-Length: " << juce::String(static_cast<juce::int64>(length)) << "\r\n";
    header << "Connection: close\r\n\r\n";
    if (! detail::sendAll(*socket, header.toRawUTF8(), header.getNumBytesAsUTF8()))
        return finish();

    for (size_t copy = 0; copy < reply.repeat && ! stopping; ++copy)
    {
        size_t size = reply.body.size();
        if (reply.stallAfterBytes > 0)
            size = juce::jmin(size, reply.stallAfterBytes - sent);
        if (! detail::sendAll(*socket, reply.body.data(), size))
            return finish();
        sent += size;
        if (reply.stallAfterBytes > 0 && sent >= reply.stallAfterBytes)
        {
            pause(detail::stallLimitMs);
            return finish();
        }
    }
    // Lets the client read to the end before the socket closes.
    for (int i = 0; i < 100 && ! stopping; ++i)
        if (socket->waitUntilReady(true, 10) != 0)
            break;
    finish();
}
} // namespace update_test
