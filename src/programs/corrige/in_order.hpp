// Work made many at a time, on threads of their own, and written in its
// order as soon as each piece and those before it are made.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "output.hpp"

namespace etape3 {

// What one(i) makes for i from 0 to count - 1, jobs at a time, each one's
// text written to out as soon as it and those before it are made.
// `shown(i)` is called once the first i are written, for a progress line.
template <class Made>
std::vector<Made> in_order_of(std::size_t count, unsigned jobs,
                              const std::function<Made(std::size_t)>& one, output_buffer& out,
                              const std::function<void(std::size_t)>& shown = {});

template <class Made>
std::vector<Made> in_order_of(std::size_t count, unsigned jobs,
                              const std::function<Made(std::size_t)>& one, output_buffer& out,
                              const std::function<void(std::size_t)>& shown) {
    // Each one made, or what stopped its making (out of memory), for this
    // thread to throw again once every worker has stopped.
    struct made {
        std::optional<Made> value;
        std::exception_ptr failed;
        bool ready() const { return value.has_value() || failed != nullptr; }
    };
    std::vector<made> done(count);
    std::mutex guard;
    std::condition_variable ready;
    std::size_t next = 0;
    // Makes the next one not yet taken, below `until`: false when there is none.
    const auto take = [&](std::unique_lock<std::mutex>& lock, std::size_t until) {
        if (next >= until) return false;
        const std::size_t mine = next++;
        lock.unlock();
        made m;
        try {
            m.value = one(mine);
        } catch (...) {
            m.failed = std::current_exception();
        }
        lock.lock();
        if (m.failed != nullptr) next = count;  // no more taken
        done[mine] = std::move(m);
        ready.notify_all();
        return true;
    };
    const auto work = [&] {
        std::unique_lock<std::mutex> lock(guard);
        while (take(lock, count)) {
        }
    };
    std::vector<std::thread> workers;
    // Stopped and joined however this ends, so that no worker outlives what it uses.
    struct joiner {
        std::vector<std::thread>& threads;
        std::mutex& guard;
        std::size_t& next;
        std::size_t count;
        ~joiner() {
            {
                const std::lock_guard<std::mutex> lock(guard);
                next = count;
            }
            for (std::thread& t : threads)
                if (t.joinable()) t.join();
        }
    } join_all{workers, guard, next, count};
    const std::size_t threads = std::min<std::size_t>(jobs, count);
    try {
        for (std::size_t i = 1; i < threads; ++i)
            workers.emplace_back(work);
    } catch (const std::system_error&) {
        // No thread to spare: those there are, and this one, do the work.
    }
    // This thread writes, and makes every one no worker took yet, so that
    // they come in order however many workers there are.
    std::vector<Made> all;
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_lock<std::mutex> lock(guard);
        while (!done[i].ready())
            if (!take(lock, i + 1)) ready.wait(lock);
        if (done[i].failed != nullptr) std::rethrow_exception(done[i].failed);
        all.push_back(std::move(*done[i].value));
        done[i].value.reset();
        lock.unlock();
        out.write(all.back().text);
        out.flush();
        if (shown) shown(i + 1);
    }
    return all;
}

}  // namespace etape3
