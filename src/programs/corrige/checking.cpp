#include "checking.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "copy_check.hpp"
#include "descriptors.hpp"
#include "input_file.hpp"
#include "messages.hpp"
#include "mistakes.hpp"

namespace etape3 {

copy_report check_one(const corrige_settings& settings, const std::string& name,
                      const std::string& shown) {
    const auto unreadable = [&](const std::string& message) {
        return etape3::unreadable(name, shown, message);
    };
    const auto input = input_file::open(settings.input);
    if (!input.ok()) return unreadable(input.error().message);
    const auto copy = input_file::open(name);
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
    std::vector<std::optional<copy_report>> done(count);
    std::mutex guard;
    std::condition_variable ready;
    std::size_t next = 0;
    const auto work = [&] {
        for (;;) {
            std::size_t mine = 0;
            {
                const std::lock_guard<std::mutex> lock(guard);
                if (next == count) return;
                mine = next++;
            }
            copy_report r = one(mine);
            const std::lock_guard<std::mutex> lock(guard);
            done[mine] = std::move(r);
            ready.notify_all();
        }
    };
    std::vector<std::thread> workers;
    const std::size_t threads = std::min<std::size_t>(jobs, count);
    for (std::size_t i = 1; i < threads; ++i)
        workers.emplace_back(work);
    // This thread writes; with one job, it checks too, each copy in turn.
    std::vector<copy_report> reports;
    for (std::size_t i = 0; i < count; ++i) {
        if (threads <= 1) {
            done[i] = one(i);
            ++next;
        }
        std::unique_lock<std::mutex> lock(guard);
        ready.wait(lock, [&] { return done[i].has_value(); });
        reports.push_back(std::move(*done[i]));
        done[i].reset();
        lock.unlock();
        out.write(reports.back().text);
        out.flush();
    }
    for (std::thread& t : workers)
        t.join();
    return reports;
}

}  // namespace etape3
