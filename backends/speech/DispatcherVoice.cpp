// speech-dispatcher, the session's speech service, through its client library
// loaded at run time: the program does not link it, so the package can only
// recommend it, and a machine without it falls back to espeak-ng.
#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "backends/speech/Voice.h"

#if __has_include(<libspeechd.h>)
#include <libspeechd.h>
#define VK_HAVE_SPEECHD_HEADER 1
#else
#define VK_HAVE_SPEECHD_HEADER 0
#endif

namespace vk::speech {

#if VK_HAVE_SPEECHD_HEADER

namespace {

struct DispatcherApi {
    decltype(&spd_open2) open2 = nullptr;
    decltype(&spd_close) close = nullptr;
    decltype(&spd_say) say = nullptr;
    decltype(&spd_cancel) cancel = nullptr;
    decltype(&spd_set_notification_on) notificationOn = nullptr;
};

class DispatcherVoice;

// The library's callbacks carry no pointer of ours, only the message's
// number: they reach the one open voice through this.
std::mutex activeMutex;
DispatcherVoice* activeVoice = nullptr;

void messageEnded(size_t msgId, size_t clientId, SPDNotificationType type);

class DispatcherVoice : public Voice {
public:
    DispatcherVoice(void* library, DispatcherApi api, SPDConnection* connection)
        : library_(library), api_(api), connection_(connection) {
        std::lock_guard lock(activeMutex);
        activeVoice = this;
    }

    ~DispatcherVoice() override {
        {
            std::lock_guard lock(activeMutex);
            if (activeVoice == this) activeVoice = nullptr;
        }
        api_.close(connection_);
        // The library keeps a thread of its own until closed; unloading it
        // afterwards is safe, but leaving it loaded costs nothing either.
        (void)library_;
    }

    bool speak(std::string_view text) override {
        std::string line(text);
        {
            std::lock_guard lock(mutex_);
            interrupted_ = false;
        }
        const int id = api_.say(connection_, SPD_MESSAGE, line.c_str());
        if (id < 0) return false;
        // The service says when the message ends or is cancelled. Never wait
        // for ever: a service that stops answering must not hold the queue.
        const auto limit = std::chrono::milliseconds(5000 + 150 * static_cast<int>(line.size()));
        std::unique_lock lock(mutex_);
        const bool ended = done_.wait_for(lock, limit, [&] {
            return interrupted_ || lastEnded_ >= static_cast<std::size_t>(id);
        });
        const bool cancel = interrupted_ || !ended;
        lock.unlock();
        if (cancel) api_.cancel(connection_);
        // A service that never says the message ended has stopped answering:
        // the fallback takes over.
        return ended;
    }

    void interrupt() override {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
        done_.notify_all();
    }

    std::string_view name() const override { return "speech-dispatcher"; }

    void ended(std::size_t msgId) {
        std::lock_guard lock(mutex_);
        if (msgId > lastEnded_) lastEnded_ = msgId;
        done_.notify_all();
    }

private:
    void* library_;
    DispatcherApi api_;
    SPDConnection* connection_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::size_t lastEnded_ = 0;
    bool interrupted_ = false;
};

void messageEnded(size_t msgId, size_t /*clientId*/, SPDNotificationType /*type*/) {
    std::lock_guard lock(activeMutex);
    if (activeVoice) activeVoice->ended(msgId);
}

template <typename F> bool bind(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(::dlsym(library, name));
    return f != nullptr;
}

} // namespace

std::unique_ptr<Voice> openSpeechDispatcher(std::string& error) {
    void* library = ::dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = "libspeechd.so.2 is not installed";
        return nullptr;
    }
    DispatcherApi api;
    if (!bind(library, "spd_open2", api.open2) || !bind(library, "spd_close", api.close) ||
        !bind(library, "spd_say", api.say) || !bind(library, "spd_cancel", api.cancel) ||
        !bind(library, "spd_set_notification_on", api.notificationOn)) {
        error = "libspeechd.so.2 lacks a function it should have";
        ::dlclose(library);
        return nullptr;
    }
    char* reason = nullptr;
    // Autospawn, as the session's other clients do: the service starts on
    // first use. This runs on the speaking thread, so however long the
    // connection takes the game does not wait for it.
    SPDConnection* connection =
        api.open2("velkrane", "announcements", nullptr, SPD_MODE_THREADED, nullptr, 1, &reason);
    if (!connection) {
        error = reason ? std::string("speech-dispatcher: ") + reason
                       : std::string("speech-dispatcher did not answer");
        std::free(reason);
        // Left loaded: the next try (and the library's own leftovers) need it.
        return nullptr;
    }
    std::free(reason);
    connection->callback_end = messageEnded;
    connection->callback_cancel = messageEnded;
    api.notificationOn(connection, SPD_END);
    api.notificationOn(connection, SPD_CANCEL);
    return std::make_unique<DispatcherVoice>(library, api, connection);
}

#else

std::unique_ptr<Voice> openSpeechDispatcher(std::string& error) {
    error = "built without speech-dispatcher's header";
    return nullptr;
}

#endif

} // namespace vk::speech
