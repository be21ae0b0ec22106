#include "output.hpp"

#include <algorithm>

#include "unicode.hpp"

namespace etape3 {

int whole_letters_sink::write(const char* data, std::size_t size) {
    partial_.append(data, size);
    const std::size_t whole = without_cut_letter(partial_);
    const int error = next_.write(partial_.data(), whole);
    partial_.erase(0, whole);
    return error;
}

void output_buffer::write(std::string_view text) {
    while (!text.empty()) {
        const std::size_t size = std::min(text.size(), capacity);
        char* p = room(size);
        std::copy_n(text.data(), size, p);
        commit(p + size);
        text.remove_prefix(size);
    }
}

void output_buffer::flush() {
    const auto size = static_cast<std::size_t>(end_ - buffer_);
    if (size > 0 && error_ == 0) error_ = sink_.write(buffer_, size);
    end_ = buffer_;
}

}  // namespace etape3
