// Output sinks that keep everything in memory, for tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output.hpp"

namespace testing_support {

class string_sink final : public etape3::byte_sink {
  public:
    int write(const char* data, std::size_t size) override {
        text.append(data, size);
        return 0;
    }
    std::string text;
};

// A sink that takes pages as a pipe does: what it is lent it keeps as a
// pointer and reads only at the end, as a reader that comes late would. It
// keeps a copy of each lent piece's pages too, to catch one written again.
class lending_sink final : public etape3::byte_sink {
  public:
    static constexpr std::size_t page = 4096;

    int write(const char* data, std::size_t size) override {
        parts_.push_back({std::string(data, size), nullptr, 0, {}});
        return 0;
    }
    etape3::lasting_memory lasting(std::size_t size) override {
        memory_.emplace_back(new char[size + page]);
        char* first = memory_.back().get();
        first += (page - reinterpret_cast<std::uintptr_t>(first) % page) % page;
        return {first, size, page, 1024};
    }
    int lend(const etape3::byte_piece* pieces, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i) {
            const char* first = pieces[i].data;
            const std::size_t pages = (pieces[i].size + page - 1) / page * page;
            parts_.push_back({{}, first, pieces[i].size, std::string(first, pages)});
        }
        return 0;
    }

    // Everything in order, lent pieces read now.
    std::string text() const {
        std::string all;
        for (const part& p : parts_)
            all += p.lent ? std::string(p.lent, p.size) : p.written;
        return all;
    }
    std::size_t lent_count() const {
        return static_cast<std::size_t>(
            std::count_if(parts_.begin(), parts_.end(), [](const part& p) { return p.lent; }));
    }
    // Whether every lent piece starts a page, and its pages hold what they held when lent.
    bool lent_pages_unchanged() const {
        return std::all_of(parts_.begin(), parts_.end(), [](const part& p) {
            return !p.lent || (reinterpret_cast<std::uintptr_t>(p.lent) % page == 0 &&
                               std::string(p.lent, p.pages.size()) == p.pages);
        });
    }

  private:
    struct part {
        std::string written;
        const char* lent;
        std::size_t size;
        std::string pages;
    };
    std::vector<part> parts_;
    std::vector<std::unique_ptr<char[]>> memory_;
};

}  // namespace testing_support
