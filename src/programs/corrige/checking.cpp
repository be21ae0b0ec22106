#include "checking.hpp"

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
    return in_order_of<copy_report>(count, jobs, one, out);
}

}  // namespace etape3
