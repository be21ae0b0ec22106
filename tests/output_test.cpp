// The output buffer: large blocks to its sink, and a failure that stays.
#include "output.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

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
