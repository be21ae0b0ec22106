#include "messages.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "characters.hpp"
#include "limits.hpp"
#include "paths.hpp"
#include "standard_streams.hpp"
#include "unicode.hpp"

namespace etape3 {

namespace {

// The next character of text when it shows as itself: its length in bytes.
std::optional<std::size_t> printable(std::string_view text) {
    const auto c = static_cast<unsigned char>(text.front());
    if (c < 0x80) {
        if (c >= 0x20 && c < 0x7F && c != '\\') return 1;
        return std::nullopt;
    }
    const auto decoded = decode_utf8(text);
    if (!decoded || !is_visible(decoded->value)) return std::nullopt;
    return decoded->size;
}

bool is_plain_in_a_name(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    constexpr std::string_view punctuation = "._-/+,:@%~=";
    return punctuation.find(c) != std::string_view::npos ||
           platform::folder_separators.find(c) != std::string_view::npos;
}

// The errors the programs may meet, by the C library's English text, so that
// the catalogue translates them wherever the C library has no French.
struct known_error {
    int value;
    std::string_view english;
};

constexpr known_error known_errors[] = {
    {ENOENT, translatable("No such file or directory")},
    {EACCES, translatable("Permission denied")},
    {EPERM, translatable("Operation not permitted")},
    {EISDIR, translatable("Is a directory")},
    {ENOTDIR, translatable("Not a directory")},
    {EEXIST, translatable("File exists")},
    {ENOSPC, translatable("No space left on device")},
    {EFBIG, translatable("File too large")},
    {EMFILE, translatable("Too many open files")},
    {ENFILE, translatable("Too many open files in system")},
    {ENOMEM, translatable("Cannot allocate memory")},
    {EIO, translatable("Input/output error")},
    {EBADF, translatable("Bad file descriptor")},
    {ENOSYS, translatable("Function not implemented")},
    {EPIPE, translatable("Broken pipe")},
    {ENODEV, translatable("No such device")},
    {ENXIO, translatable("No such device or address")},
    {EINVAL, translatable("Invalid argument")},
    {ELOOP, translatable("Too many levels of symbolic links")},
    {ENAMETOOLONG, translatable("File name too long")},
    {EROFS, translatable("Read-only file system")},
    {ETXTBSY, translatable("Text file busy")},
    {EAGAIN, translatable("Resource temporarily unavailable")},
    {EBUSY, translatable("Device or resource busy")},
    {EXDEV, translatable("Invalid cross-device link")},
    {ENOBUFS, translatable("No buffer space available")},
#ifdef EDQUOT
    {EDQUOT, translatable("Disk quota exceeded")},
#endif
};

}  // namespace

std::string error_text(int error) {
    for (const known_error& known : known_errors) {
        if (known.value != error) continue;
        // In English, the C library's own words, which may differ a little.
        const std::string_view translated = tr(known.english);
        if (translated.data() != known.english.data()) return std::string(translated);
        break;
    }
    return std::strerror(error);
}

std::string number(std::int64_t v) {
    return std::to_string(v);
}

std::string in_quotes(std::string_view text) {
    // TRANSLATORS: the quotation marks around a name or a value in messages.
    return fill(tr("'{0}'"), {text});
}

std::string quoted(std::string_view text, std::size_t shown_max) {
    std::string out;
    std::size_t shown = 0;
    for (; !text.empty() && shown < shown_max; ++shown) {
        if (const auto size = printable(text)) {
            out.append(text.substr(0, *size));
            text.remove_prefix(*size);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[0]));
            out += escaped;
            text.remove_prefix(1);
        }
    }
    if (!text.empty()) out += "...";
    return in_quotes(out);
}

std::string shown_name(std::string_view name) {
    bool plain = !name.empty();
    for (std::string_view rest = name; plain && !rest.empty();) {
        if (static_cast<unsigned char>(rest.front()) < 0x80) {
            plain = is_plain_in_a_name(rest.front());
            rest.remove_prefix(1);
        } else if (const auto size = printable(rest)) {
            rest.remove_prefix(*size);
        } else {
            plain = false;
        }
    }
    return plain ? std::string(name) : quoted(name, std::string_view::npos);
}

std::string shown_input(std::string_view name) {
    return is_standard_stream(name) ? std::string(tr("standard input")) : shown_name(name);
}

std::string ignored_trailing_bytes(std::string_view shown, std::size_t trailing) {
    return fill(tr_plural("{0} ends with {1} byte that does not fill an 8-byte record; it was "
                          "ignored",
                          "{0} ends with {1} bytes that do not fill an 8-byte record; they were "
                          "ignored",
                          trailing),
                {shown, std::to_string(trailing)});
}

std::string with_limits(std::string_view pattern) {
    static constexpr std::string_view names[] = {"{n_max}",    "{n_min_bytes}", "{d_max}",
                                                 "{bits_min}", "{bits_max}",    "{bits_default}"};
    const std::string numbers[] = {
        std::to_string(modulus_max),     std::to_string(modulus_min_for_bytes),
        std::to_string(exponent_max),    std::to_string(random_bits_min),
        std::to_string(random_bits_max), std::to_string(random_bits_default)};
    std::string out(pattern);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        for (std::size_t at; (at = out.find(names[i])) != std::string::npos;)
            out.replace(at, names[i].size(), numbers[i]);
    }
    return out;
}

failure system_failure(std::string_view shown, int error, int status) {
    return {status, fill(tr("{0}: {1}"), {shown, error_text(error)})};
}

failure folder_refuses_new_files(std::string_view path, std::string_view target, int error) {
    const auto separator = target.find_last_of(platform::folder_separators);
    const std::string_view folder = separator == std::string_view::npos
                                        ? "."
                                        : target.substr(0, separator == 0 ? 1 : separator);
    return {exit_failure,
            fill(tr("{0}: cannot be replaced, since its folder {1} allows no new file: {2}"),
                 {shown_name(path), shown_name(folder), error_text(error)})};
}

failure file_failure(std::string_view path, platform::file_kind kind, int error) {
    const std::string shown = shown_name(path);
    if (kind != platform::file_kind::replacing) {
        switch (error) {
            case EEXIST:
                return failure{exit_usage, fill(tr("{0}: the file exists; cle never overwrites a "
                                                   "file"),
                                                {shown})};
            case EISDIR:
                return failure{
                    exit_usage,
                    fill(tr("{0}: is a directory; give the name of a new file"), {shown})};
            case ENODEV:
                return failure{exit_usage, fill(tr("{0}: is a device, not a file"), {shown})};
            default:
                break;
        }
    }
    return system_failure(shown, error);
}

}  // namespace etape3
