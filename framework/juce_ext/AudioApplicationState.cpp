#include "framework/juce_ext/AudioApplication.h"

#include "core/text/Utf8.h"
#include "core/threads/ScopedLock.h"
#include "core/values/JSON.h"

namespace Corvane::juce_ext
{
namespace
{
constexpr const char* saveName = "getStateInformation";
constexpr const char* loadName = "setStateInformation";

String hexBytes(const unsigned char* bytes, size_t count)
{
    String text("");
    for (size_t i = 0; i < count; ++i)
        text += (i > 0 ? String(" ") : String("")) + String(static_cast<unsigned int>(bytes[i]), "%02x");
    return text;
}

String hexByte(unsigned char byte)
{
    return String(static_cast<unsigned int>(byte), "%02x");
}

String decimal(juce::int64 value)
{
    return String(static_cast<double>(value), "%.0f");
}

void appendTextWithNul(juce::MemoryBlock& block, const String& text)
{
    const int64 size = text.getSizeInBytes(false);
    block.append(text.isNull() ? "" : text.toUTF8(), static_cast<size_t>(size));
    const char nul = 0;
    block.append(&nul, 1);
}

bool looksPlain(const unsigned char* bytes, size_t size)
{
    return size >= 4 && bytes[0] == '{' && bytes[size - 1] == 0 && bytes[size - 2] == '}'
           && isValidUTF8(reinterpret_cast<const char*>(bytes), static_cast<int32>(size), true);
}
} // namespace

void AudioApplication::getStateInformation(juce::MemoryBlock& destination)
{
    if (isTracing())
        trace(saveName, "enter");
    // Changes made on other threads reach their handlers on the message
    // thread; a state saved right after them must hold them, or the slots
    // would write their old values over the host's new ones. A host thread
    // runs them itself once no tick is inside (a tick may be running one
    // whose pending mark it has already cleared, or none may have run yet,
    // as when a host makes, edits and saves an instance at once); while the
    // message thread's own work or a lifecycle call holds them, it gives the
    // message thread a moment to catch up, outside the state lock. Not while
    // an offline render's audio thread runs the handlers; the slots write
    // themselves into the program under it too.
    const MessageThreadWork work(*this);
    if (isMessageThread())
        applyDeferredParameterChanges();
    else if (! runHandlersHere([this] { applyDeferredParameterChanges(); })
             && messageThreadId.load(std::memory_order_acquire) != nullptr)
    {
        auto pending = [this] {
            for (int32 i = 0; i < numParameterFlags; ++i)
                if (handlerPendingSince[i].load(std::memory_order_acquire) != 0)
                    return true;
            return false;
        };
        const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 500;
        while (pending() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep(1);
    }
    const ScopedLock lock(stateLock);
    syncParameterValuesFromHost();
    if (! hasCurrentProgram())
    {
        // Nothing to describe yet: hand the host nothing rather than a made-up program.
        if (isTracing())
            trace(saveName, "!!! no current program; nothing saved");
        return;
    }
    onBeforeStateSave();

    Variant root(Variant::Type::Object);
    currentProgram().toJSON(root);
    const bool hasSession = sessionMetadata.size() > 0;
    if (hasSession)
    {
        Variant session(Variant::Type::Object);
        for (const auto& entry : sessionMetadata)
            setMember(session.getObjectMembers(), entry.key, entry.value);
        setMember(root.getObjectMembers(), "Session Metadata", session);
    }
    const String text = JSON::toString(root);
    if (isTracing())
        trace(saveName, "json serialized: bytes=" + decimal(text.getSizeInBytes(false) + 1)
                            + " has_session_meta=" + (hasSession ? "1" : "0"));

    juce::MemoryBlock plain;
    appendTextWithNul(plain, text);
    juce::MemoryBlock encrypted;
    const Result result = stateEncryptor->encrypt(plain, encrypted);
    if (result.ok)
    {
        destination.append(encrypted.getData(), encrypted.getSize());
        if (isTracing())
            trace(saveName, "encrypt ok: chunk_bytes=" + decimal(static_cast<juce::int64>(destination.getSize())));
    }
    else
    {
        if (isTracing())
            trace(saveName, "!!! encrypt FAILED -> reverting to prototype default program");
        const Program fallback = Program::createCopyNamed("Default", aggregator.getCurrentBank().getPrototype(),
                                                          "Default", descriptor->getVersionNumber());
        Variant json(Variant::Type::Object);
        fallback.toJSON(json);
        destination.reset();
        appendTextWithNul(destination, JSON::toString(json));
        reloadCurrentProgram();
    }
    if (isTracing())
        trace(saveName, "exit");
}

void AudioApplication::setStateInformation(const void* data, int sizeInBytes)
{
    if (isTracing())
    {
        const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        trace(loadName, "enter size=" + String(sizeInBytes, "%d") + " stateReloadEnabled="
                            + (stateReloadEnabled ? "1" : "0") + " on_message_thread=" + (onMessageThread ? "1" : "0"));
    }
    // The bridge's callbacks wait while the program changes under them.
    const CallbackGate::Hold hold(*callbackGate);
    const MessageThreadWork work(*this);
    // A background bank load hands its banks over under this lock.
    const ScopedLock lock(stateLock);
    if (data == nullptr || sizeInBytes < 4)
    {
        if (isTracing())
            trace(loadName, "!!! chunk too small or null; abort");
        return;
    }
    if (sizeInBytes > maximumStateChunkBytes)
    {
        if (isTracing())
            trace(loadName, "!!! chunk larger than " + String(maximumStateChunkBytes, "%d") + " bytes; abort");
        return;
    }
    if (! hasCurrentProgram())
    {
        if (isTracing())
            trace(loadName, "!!! no current bank; abort (no apply)");
        return;
    }

    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const size_t size = static_cast<size_t>(sizeInBytes);
    if (isTracing())
    {
        const size_t tail = size < 8 ? size : 8;
        trace(loadName, "head_bytes=" + hexBytes(bytes, size < 8 ? size : 8) + " tail_bytes="
                            + hexBytes(bytes + size - tail, tail) + " first_byte=0x" + hexByte(bytes[0])
                            + " last_byte=0x" + hexByte(bytes[size - 1]) + " last_byte_minus1=0x"
                            + hexByte(bytes[size - 2]));
    }

    String text;
    const bool plain = looksPlain(bytes, size);
    if (isTracing())
        trace(loadName, plain ? "branch=plain_json" : "branch=encrypted");
    if (plain)
        text = String(reinterpret_cast<const char*>(bytes), 0, static_cast<int64>(size - 1));
    else
    {
        const juce::MemoryBlock chunk(data, size);
        juce::MemoryBlock decrypted;
        const Result result = stateEncryptor->decrypt(chunk, decrypted);
        if (result.ok)
        {
            const size_t m = decrypted.getSize();
            if (isTracing())
                trace(loadName, "decrypt ok: decrypted_bytes=" + decimal(static_cast<juce::int64>(m)));
            const char* decoded = static_cast<const char*>(decrypted.getData());
            if (m > 0 && isValidUTF8(decoded, static_cast<int32>(m), false))
                text = String(decoded, 0, static_cast<int64>(m - 1));
            else if (isTracing())
                trace(loadName, "!!! decrypted data fails encoding validity check");
        }
        else
        {
            if (isTracing())
                trace(loadName, "!!! decrypt FAILED -> reverting to prototype default program");
            // The user's banks stay; only the current program becomes the prototype's copy.
            const Program fallback = Program::createCopyNamed("Default", aggregator.getCurrentBank().getPrototype(),
                                                              "Default", descriptor->getVersionNumber());
            Variant json(Variant::Type::Object);
            fallback.toJSON(json);
            text = JSON::toString(json);
        }
    }

    if (text.isNullOrEmpty())
    {
        if (isTracing())
            trace(loadName, "!!! state string is empty after decode; abort (no apply)");
        return;
    }
    applyStateText(text);
}

bool AudioApplication::applyStateText(const String& text)
{
    Variant root;
    if (! JSON::parse(text, root).ok || ! root.isObject())
    {
        if (isTracing())
            trace(loadName, "!!! JSON parse FAILED; abort (no apply)");
        return false;
    }
    if (isTracing())
        trace(loadName, "JSON parse ok");

    const Variant* session = getMember(root.getObjectMembers(), "Session Metadata");
    if (session->isObject())
    {
        const Array<NamedVariant>& members = session->getObjectMembers();
        if (isTracing())
            trace(loadName, "applying session metadata: " + String(members.size(), "%d") + " entries");
        for (int i = 0; i < members.size(); ++i)
            setSessionMetadata(getMemberName(members, i), getMemberValue(members, i));
    }

    Program program(aggregator.getCurrentBank().getPrototype());
    if (! program.fromJSON(root, compatibilityHandler.get()).ok)
    {
        if (isTracing())
        {
            trace(loadName, "!!! Program::fromJSON FAILED -> chunk NOT applied; onCurrentStateProvided NOT called");
            trace(loadName, "exit");
        }
        return false;
    }
    if (isTracing())
        trace(loadName, "Program::fromJSON ok bankVersion=" + String(program.getVersion(), "%d"));

    // A state written by a later release may hold what this one cannot read back. The
    // version is the one written: bringing the program up to date may stamp it with ours.
    const auto writtenVersion = program.getVersion();
    Result updated = compatibilityHandler->updateProgramToLatestVersion(program);
    if (updated.ok && writtenVersion > descriptor->getVersionNumber())
        updated = Result(false, "The state comes from a newer version");
    if (updated.ok)
    {
        if (isTracing())
            trace(loadName, "updateProgramToLatestVersion ok");
        // Kept for the banks still loading, which take it over once they are in.
        if (bankLoaderThread != nullptr)
            pendingStateProgram = std::make_unique<Program>(program);
        {
            // The audio thread runs the current program: it waits while it is replaced.
            suspendProcessing(true);
            const ScopedLock lock(stateLock);
            loadProgram(program);
            reloadCurrentProgram();
            suspendProcessing(false);
        }
        if (isTracing())
            trace(loadName, "applied (banks refreshed + program reloaded)");
    }
    else if (isTracing())
        trace(loadName, "!!! updateProgramToLatestVersion FAILED -> chunk NOT applied to engine");

    onCurrentStateProvided();
    if (isTracing())
        trace(loadName, "exit");
    return updated.ok;
}
} // namespace Corvane::juce_ext
