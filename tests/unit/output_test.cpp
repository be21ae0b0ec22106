// The output buffer: large blocks to its sink, and a failure that stays.
#include "output.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "unicode.hpp"

namespace {

// Refuses its first write with ENOSPC, then takes everything.
class full_once_sink final : public etape3::byte_sink {
  public:
    int write(const char* data, std::size_t size) override {
        if (calls_++ == 0) return ENOSPC;
        taken.append(data, size);
        return 0;
    }
    std::string taken;

  private:
    int calls_ = 0;
};

// A write that failed is never forgotten by a later one that would succeed:
// what comes after it is dropped, and the error stays the first.
TEST(output_buffer, keeps_the_first_failure_and_writes_nothing_after_it) {
    full_once_sink sink;
    etape3::output_buffer out(sink);
    out.write("lost");
    out.flush();
    EXPECT_EQ(out.error(), ENOSPC);
    out.write("after");
    out.put('!');
    out.flush();
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_EQ(sink.taken, "");
}

}  // namespace

namespace {

// Takes each block only when it is whole UTF-8, as a console that shows
// text letter by letter needs it.
class letters_sink final : public etape3::byte_sink {
  public:
    int write(const char* data, std::size_t size) override {
        std::string_view block(data, size);
        if (etape3::without_cut_letter(block) != size) cut = true;
        while (!block.empty()) {
            const auto c = etape3::decode_utf8(block);
            if (!c) {
                cut = true;
                return 0;
            }
            block.remove_prefix(c->size);
        }
        text.append(data, size);
        return 0;
    }
    std::string text;
    bool cut = false;
};

// Letters of 2, 3 and 4 bytes across the end of the buffer's 64 KiB
// block, cut after each of their bytes, and text written a few bytes at a
// time: every block the sink gets is whole letters, and nothing is lost.
TEST(whole_letters_sink, passes_letters_whole_wherever_the_blocks_cut_them) {
    constexpr std::size_t block = etape3::output_buffer::capacity;
    for (const std::string letter : {"\u00E9", "\u20AC", "\U0001F600"}) {
        for (std::size_t before = 1; before < letter.size(); ++before) {
            SCOPED_TRACE(std::to_string(letter.size()) + "-byte letter cut after byte " +
                         std::to_string(before));
            const std::string text = std::string(block - before, 'a') + letter + "z";
            letters_sink console;
            etape3::whole_letters_sink sink(console);
            etape3::output_buffer out(sink);
            out.write(text);
            out.flush();
            EXPECT_FALSE(console.cut);
            EXPECT_TRUE(console.text == text);
        }
    }
    const std::string french = "d\u00E9chiffr\u00E9 \u00AB\u00A0\u20AC\u00A0\u00BB \U0001F600 fin";
    for (std::size_t size = 1; size <= 9; ++size) {
        SCOPED_TRACE("writes of " + std::to_string(size) + " bytes");
        letters_sink console;
        etape3::whole_letters_sink sink(console);
        for (std::size_t at = 0; at < french.size(); at += size)
            sink.write(french.data() + at, std::min(size, french.size() - at));
        EXPECT_FALSE(console.cut);
        EXPECT_EQ(console.text, french);
    }
}

}  // namespace
