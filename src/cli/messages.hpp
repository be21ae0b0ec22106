// The text of messages: outside text made safe to show, whole sentences
// with their values in placeholders, and the system's errors.
#pragma once

#include <cstdint>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "result.hpp"
#include "translation.hpp"
#include "whole_file.hpp"

namespace etape3 {

// An integer in a message, in decimal.
std::string number(std::int64_t v);

// Text between the quotation marks of the user's language: 'text', or
// « text » in French.
std::string in_quotes(std::string_view text);

// Text between quotation marks, as in_quotes() puts it. Printable characters, letters in any script
// included, stay as they are; control characters, invisible formatting
// characters, backslashes and bytes that are not UTF-8 are escaped as \xNN.
// Text longer than shown_max characters is cut, with "...".
std::string quoted(std::string_view text, std::size_t shown_max = 40);

// A file name as messages show it: as it is when it is made of letters,
// digits and the usual punctuation of paths; else quoted, in full.
std::string shown_name(std::string_view name);

// A file read as messages name it: "-" is standard input.
std::string shown_input(std::string_view name);

// The warning for records read whole from `shown`, which ends with
// `trailing` bytes, from 1 to 7, that make no record.
std::string ignored_trailing_bytes(std::string_view shown, std::size_t trailing);

// The pattern with the limits of a usable key in place of {n_max},
// {n_min_bytes}, {d_max}, {bits_min}, {bits_max} and {bits_default}, so
// that no help or message types them again.
std::string with_limits(std::string_view pattern);

// The system's text for an errno value, in the user's language: the
// catalogue's words for the errors the programs meet, else the C library's.
std::string error_text(int error);

// The failure of a system call on what messages call `shown`, as err(3)
// says it: "<shown>: <the system's text for error>". The error is a value
// already taken, never errno read beside the making of the message.
failure system_failure(std::string_view shown, int error, int status = exit_failure);

// A file replaced whole is written as a new file beside it: the failure
// when the folder of the file that path leads to (target, once links are
// followed) allows no new file, which names the folder rather than the
// file, that may well be writable.
failure folder_refuses_new_files(std::string_view path, std::string_view target, int error);

// Why a file written whole at path was not. A private new file, which
// never replaces anything, is refused at an existing name, a folder or a
// device with words of its own and the status of a usage error.
failure file_failure(std::string_view path, platform::file_kind kind, int error);

}  // namespace etape3
