#include "standalone/JackMessages.h"

#include <atomic>
#include <dlfcn.h>

namespace
{
using MessageFunction = void (*)(const char*);
using SetMessageFunction = void (*)(MessageFunction);

extern "C" void ignoreJackMessage(const char*) {}

std::atomic<bool> libraryLoaded { false };
std::atomic<bool> reported { false };
} // namespace

namespace JackMessages
{
bool quieten()
{
    // JUCE opens the library by these names; the handle is kept, so the
    // library and the handlers set here stay for the life of the process.
    static void* const library = []
    {
        void* handle = dlopen("libjack.so.0", RTLD_LAZY);
        return handle != nullptr ? handle : dlopen("libjack.so", RTLD_LAZY);
    }();
    if (library == nullptr)
        return false;
    for (const char* name : { "jack_set_error_function", "jack_set_info_function" })
        if (auto* set = reinterpret_cast<SetMessageFunction>(dlsym(library, name)))
            set(ignoreJackMessage);
    libraryLoaded.store(true);
    return true;
}

juce::String reportServer(juce::AudioDeviceManager& deviceManager)
{
    if (! libraryLoaded.load() || reported.load())
        return {};
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != "JACK")
            continue;
        // The manager scanned its types before it handed them over.
        if (! type->getDeviceNames().isEmpty() || reported.exchange(true))
            return {};
        const juce::String text = "JACK is not running: its devices are not offered until a JACK server is started.";
        juce::Logger::writeToLog(text);
        return text;
    }
    return {};
}
} // namespace JackMessages
