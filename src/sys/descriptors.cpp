#include "descriptors.hpp"

#include "platform.hpp"

namespace etape3 {

byte_source::got descriptor_source::read(unsigned char* buffer, std::size_t size) {
    const auto chunk = platform::read_some(fd_, buffer, size);
    return {chunk.value, chunk.error};
}

int descriptor_sink::write(const char* data, std::size_t size) {
    if (what_ == content::bytes) return platform::write_all(fd_, data, size);
    // Blocks end anywhere: a letter cut at the end waits for the rest.
    partial_.append(data, size);
    std::size_t whole = partial_.size();
    for (std::size_t back = 1; back <= 3 && back <= partial_.size(); ++back) {
        const auto c = static_cast<unsigned char>(partial_[partial_.size() - back]);
        if ((c & 0xC0) == 0x80) continue;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > back) whole = partial_.size() - back;
        break;
    }
    const int error = platform::write_text(fd_, std::string_view(partial_).substr(0, whole));
    partial_.erase(0, whole);
    return error;
}

namespace {

// A pipe holds one piece a slot whatever its size; below about 1 KiB a
// piece costs more to lend than to copy (measured against write(2) into a
// pipe that cat(1) reads).
constexpr std::size_t lent_piece_min = 1024;

}  // namespace

descriptor_sink::~descriptor_sink() {
    for (const byte_piece& m : mapped_)
        platform::unmap_pages(const_cast<char*>(m.data), m.size);
}

lasting_memory descriptor_sink::lasting(std::size_t size) {
    if (what_ != content::bytes) return {};
    if (mapped_.empty()) lending_ = platform::pipe_takes_pages(fd_);
    if (!lending_) return {};
    // Fresh pages each time: those lent before may still be in the pipe.
    char* const pages = platform::map_pages(size);
    if (pages == nullptr) return {};
    mapped_.push_back({pages, size});
    return {pages, size, platform::lent_page_size, lent_piece_min};
}

int descriptor_sink::lend(const byte_piece* pieces, std::size_t count) {
    std::size_t i = 0;
    std::size_t skipped = 0;
    if (lending_) {
        const auto lent = platform::lend_pages(fd_, pieces, count);
        if (lent.ok()) return 0;
        lending_ = false;
        skipped = lent.value;
        for (; i < count && skipped >= pieces[i].size; ++i)
            skipped -= pieces[i].size;
    }
    for (; i < count; ++i, skipped = 0) {
        const int error = write(pieces[i].data + skipped, pieces[i].size - skipped);
        if (error != 0) return error;
    }
    return 0;
}

}  // namespace etape3
