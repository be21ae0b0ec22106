#include "output.hpp"

#include <algorithm>

namespace etape3 {

void output_buffer::write(std::string_view text) {
    while (!text.empty()) {
        const std::size_t size = std::min(text.size(), capacity);
        char* p = room(size);
        std::copy_n(text.data(), size, p);
        commit(p + size);
        text.remove_prefix(size);
    }
}

lasting_memory byte_sink::lasting(std::size_t) {
    return {};
}

int byte_sink::lend(const byte_piece* pieces, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (const int error = write(pieces[i].data, pieces[i].size); error != 0) return error;
    }
    return 0;
}

void output_buffer::lend(std::string_view piece) {
    if (piece_count_ == pieces_max) flush();
    pieces_[piece_count_++] = {piece.data(), piece.size()};
    limit_ = end_;
}

void output_buffer::flush() {
    const auto size = static_cast<std::size_t>(end_ - buffer_);
    if (size > 0 && error_ == 0) error_ = sink_.write(buffer_, size);
    if (piece_count_ > 0 && error_ == 0) error_ = sink_.lend(pieces_.get(), piece_count_);
    end_ = buffer_;
    limit_ = buffer_ + capacity;
    piece_count_ = 0;
}

}  // namespace etape3
