#include "decrypt.hpp"

namespace etape3 {

void decrypt_records(record_reader& in, const key& k, output_buffer& out, bool live) {
    trace_writer trace(out);
    for (;;) {
        out.flush();
        if (out.failed()) return;
        const auto records = in.next_records();
        if (records.empty()) return;
        for (std::size_t at = 0; at < records.size(); at += record_size) {
            decrypt_record(record_value(&records[at]), k, trace);
            if (live) out.flush();
            if (out.failed()) return;
        }
    }
}

}  // namespace etape3
