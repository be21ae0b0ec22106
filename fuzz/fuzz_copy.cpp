// A student's copy, any bytes, through what corrige does with it: read as
// saved (a byte-order mark, UTF-16), held against a small exercise's
// expected output, and diagnosed when it differs. Nothing may crash, and a
// copy that differs always gets a mistake named, unknown at the least.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "copy_check.hpp"
#include "copy_encoding.hpp"
#include "input.hpp"
#include "mistakes.hpp"
#include "record_bytes.hpp"
#include "reference.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

constexpr std::int64_t n = 3233, e = 17, d = 2753;

// "Bonjour!\r\n\x1A" under the textbook's key: a line end and 0x1A among them.
const std::string& exercise() {
    static const std::string records = [] {
        std::vector<std::int64_t> ciphertexts;
        std::string ignored;
        for (const char m : std::string("Bonjour!\r\n\x1A"))
            ciphertexts.push_back(reference::power(static_cast<unsigned char>(m), e, n, ignored));
        return testing_support::records(ciphertexts);
    }();
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& input = exercise();
    etape3::memory_source records(
        {reinterpret_cast<const unsigned char*>(input.data()), input.size()});
    etape3::memory_source saved({data, size});
    etape3::decoding_source copy(saved);
    const auto k = etape3::key::from(n, d);
    require(k.has_value());
    const etape3::copy_check checked = etape3::check_copy(records, *k, copy);
    require(checked.input_error == 0 && checked.copy_error == 0);
    if (checked.verdict == etape3::copy_verdict::same) return 0;
    require(checked.after.differs_at <= checked.after.copy.size());
    const etape3::diagnosis found = etape3::diagnose(checked, n, d, e);
    require(!found.mistakes.empty());
    return 0;
}
