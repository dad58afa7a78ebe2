#include "backends/speech/DesktopSpeech.h"

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/SpeechQueue.h"

namespace vk::speech {

// Everything the speaking thread uses lives here, held by both sides, so that
// a thread stuck in a voice can be left behind at the end without touching
// freed memory.
struct DesktopSpeech::Shared {
    mutable std::mutex mutex;
    std::condition_variable wake;  // the thread: a text waits, or stop
    std::condition_variable quiet; // waitUntilQuiet and the end: nothing left to say
    SpeechQueue queue;
    bool speaking = false;
    SpeechKind speakingKind = SpeechKind::Message;
    bool cutShort = false; // the text being spoken gave way to an AWS warning
    bool stop = false;
    bool finished = false;
    Voice* current = nullptr; // the voice speaking now; interrupt() is safe from here
    std::string status;
    Counts counts;
    std::vector<VoiceFactory> factories;
};

namespace {

void speakingThread(std::shared_ptr<DesktopSpeech::Shared> shared);

} // namespace

DesktopSpeech::DesktopSpeech(DesktopSpeechOptions options)
    : DesktopSpeech(std::vector<VoiceFactory>{}) {
    std::lock_guard lock(shared_->mutex);
    if (options.trySpeechDispatcher)
        shared_->factories.push_back(
            [](std::string& error) { return openSpeechDispatcher(error); });
    shared_->factories.push_back(
        [espeak = options.espeak](std::string&) { return makeEspeakVoice(espeak); });
}

DesktopSpeech::DesktopSpeech(std::vector<VoiceFactory> voices)
    : shared_(std::make_shared<Shared>()) {
    shared_->factories = std::move(voices);
    std::thread(speakingThread, shared_).detach();
}

DesktopSpeech::~DesktopSpeech() {
    std::unique_lock lock(shared_->mutex);
    shared_->stop = true;
    shared_->queue.clear();
    if (shared_->current) shared_->current->interrupt();
    shared_->wake.notify_all();
    // A voice that ignores its interruption is left to finish on its own:
    // the thread holds the shared state, so nothing it touches goes away.
    shared_->quiet.wait_for(lock, std::chrono::seconds(2), [&] { return shared_->finished; });
}

void DesktopSpeech::say(SpeechKind kind, std::string_view text) {
    if (text.empty()) return;
    std::lock_guard lock(shared_->mutex);
    if (shared_->queue.push(kind, text)) ++shared_->counts.replaced;
    // The AWS warning wants an answer within seconds: it does not wait for a
    // long sentence to end. The sentence it cuts short is said again after it.
    if (kind == SpeechKind::Aws && shared_->speaking && shared_->speakingKind != SpeechKind::Aws &&
        shared_->current && !shared_->cutShort) {
        shared_->cutShort = true;
        shared_->current->interrupt();
    }
    shared_->wake.notify_one();
}

void DesktopSpeech::cancel() {
    std::lock_guard lock(shared_->mutex);
    shared_->queue.clear();
    if (shared_->current) shared_->current->interrupt();
}

bool DesktopSpeech::waitUntilQuiet(double seconds) {
    std::unique_lock lock(shared_->mutex);
    return shared_->quiet.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        return shared_->finished || (shared_->queue.empty() && !shared_->speaking);
    });
}

std::string DesktopSpeech::status() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->status;
}

DesktopSpeech::Counts DesktopSpeech::counts() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->counts;
}

namespace {

void speakingThread(std::shared_ptr<DesktopSpeech::Shared> shared) {
    // Signals are the game's business; a voice's broken pipe gives EPIPE here.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);

    std::unique_ptr<Voice> voice;
    std::size_t nextFactory = 0;
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->stop || !shared->queue.empty(); });
        if (shared->stop) break;
        SpeechQueue::Item item;
        shared->queue.pop(item);
        shared->speaking = true;
        shared->speakingKind = item.kind;
        shared->cutShort = false;
        bool spoken = false;
        while (!spoken && !shared->stop && !shared->cutShort) {
            if (!voice) {
                if (nextFactory >= shared->factories.size()) break;
                DesktopSpeech::VoiceFactory factory = shared->factories[nextFactory++];
                lock.unlock();
                std::string error;
                std::unique_ptr<Voice> opened = factory(error);
                lock.lock();
                if (!opened) {
                    shared->status = error.empty() ? "no voice" : error;
                    continue;
                }
                voice = std::move(opened);
            }
            shared->current = voice.get();
            lock.unlock();
            spoken = voice->speak(item.text.view());
            lock.lock();
            shared->current = nullptr;
            if (spoken) {
                shared->status = std::string(voice->name());
            } else {
                // This voice cannot speak (the service went away, the program
                // is missing): the next one takes over from this text on.
                shared->status = std::string(voice->name()) + " could not speak";
                lock.unlock();
                voice.reset();
                lock.lock();
            }
        }
        if (shared->cutShort && !shared->stop) {
            // Again from the start after the warning, unless a newer text of
            // its kind has come meanwhile.
            if (!shared->queue.holds(item.kind)) shared->queue.push(item.kind, item.text.view());
        } else if (spoken) {
            ++shared->counts.spoken;
        } else {
            ++shared->counts.failed;
        }
        shared->cutShort = false;
        shared->speaking = false;
        shared->quiet.notify_all();
    }
    shared->current = nullptr;
    lock.unlock();
    voice.reset();
    lock.lock();
    shared->finished = true;
    shared->quiet.notify_all();
}

} // namespace

} // namespace vk::speech
