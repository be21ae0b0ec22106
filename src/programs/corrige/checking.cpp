#include "checking.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "copy_check.hpp"
#include "descriptors.hpp"
#include "input_file.hpp"
#include "messages.hpp"
#include "mistakes.hpp"

namespace etape3 {

copy_report check_one(const corrige_settings& settings, const std::string& name,
                      const std::string& shown, bool regular_only) {
    const auto unreadable = [&](const std::string& message) {
        return etape3::unreadable(name, shown, message);
    };
    const auto input = input_file::open(settings.input);
    if (!input.ok()) return unreadable(input.error().message);
    const auto copy = regular_only ? input_file::open_regular(name) : input_file::open(name);
    if (!copy.ok()) return unreadable(copy.error().message);
    descriptor_source records(input.value().fd());
    descriptor_source received(copy.value().fd());
    const copy_check checked = check_copy(records, settings.k, received);
    if (checked.input_error != 0)
        return unreadable(system_failure(input.value().shown(), checked.input_error).message);
    if (checked.copy_error != 0)
        return unreadable(system_failure(copy.value().shown(), checked.copy_error).message);
    if (checked.verdict == copy_verdict::same) return report_of(name, shown, checked, nullptr);
    const diagnosis found = diagnose(checked, settings.k.n().value(), settings.k.d(), settings.e);
    return report_of(name, shown, checked, &found);
}

std::vector<copy_report> in_order(std::size_t count, unsigned jobs,
                                  const std::function<copy_report(std::size_t)>& one,
                                  output_buffer& out) {
    // Each report, or what stopped its making (out of memory), for this
    // thread to throw again once every worker has stopped.
    struct made {
        std::optional<copy_report> report;
        std::exception_ptr failed;
        bool ready() const { return report.has_value() || failed != nullptr; }
    };
    std::vector<made> done(count);
    std::mutex guard;
    std::condition_variable ready;
    std::size_t next = 0;
    // Makes the next report not yet taken, below `until`: false when there is none.
    const auto take = [&](std::unique_lock<std::mutex>& lock, std::size_t until) {
        if (next >= until) return false;
        const std::size_t mine = next++;
        lock.unlock();
        made m;
        try {
            m.report = one(mine);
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
    // This thread writes, and makes every report no worker took yet, so the
    // reports come in order however many workers there are.
    std::vector<copy_report> reports;
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_lock<std::mutex> lock(guard);
        while (!done[i].ready())
            if (!take(lock, i + 1)) ready.wait(lock);
        if (done[i].failed != nullptr) std::rethrow_exception(done[i].failed);
        reports.push_back(std::move(*done[i].report));
        done[i].report.reset();
        lock.unlock();
        out.write(reports.back().text);
        out.flush();
    }
    return reports;
}

}  // namespace etape3
