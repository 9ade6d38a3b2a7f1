#pragma once

// The points where data passes between the window's thread and the worker of its action. Qt's event queue, its
// futures and its semaphores order them, but Debian's Qt is not built for ThreadSanitizer, which then cannot see that
// order: under it these marks tell it, and otherwise they are nothing. handOver is called by the thread that gives,
// after its last write to what it gives; takeOver by the thread that takes, before its first read. Both name the same
// address.

#if defined(__SANITIZE_THREAD__)
#define BOLVEXA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BOLVEXA_THREAD_SANITIZER 1
#endif
#endif

#include <utility>

#ifdef BOLVEXA_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace bolvexa {

inline void handOver([[maybe_unused]] const void* what) noexcept {
#ifdef BOLVEXA_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(what));
#endif
}

inline void takeOver([[maybe_unused]] const void* what) noexcept {
#ifdef BOLVEXA_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(what));
#endif
}

// A call that Qt carries to another thread inside an event of its own (a queued call): each copy is handed over once
// it is made and taken over where it runs; after it has run, it is handed back, for Qt may destroy it on either
// thread.
template <typename Call> class HandedOver {
public:
    explicit HandedOver(Call call) : call_(std::move(call)) { handOver(this); }
    HandedOver(const HandedOver& other) : call_(other.call_) { handOver(this); }
    HandedOver(HandedOver&& other) noexcept : call_(std::move(other.call_)) { handOver(this); }
    HandedOver& operator=(const HandedOver&) = delete;
    HandedOver& operator=(HandedOver&&) = delete;
    ~HandedOver() { takeOver(this); }

    void operator()() {
        takeOver(this);
        call_();
        handOver(this);
    }

private:
    Call call_;
};

} // namespace bolvexa
