// A copy checked against the exercise under the key of the settings, and
// many reports made at once and written in their order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "corrige_options.hpp"
#include "in_order.hpp"
#include "output.hpp"
#include "report.hpp"

namespace etape3 {

// The names in a folder that a student handed in, sorted, the hidden ones
// (.git, and . and ..) aside.
std::vector<std::string> names_handed_in(const std::string& folder);

// The names, each as a message shows it, with commas between.
std::string shown_names(const std::vector<std::string>& names);

// The report of the copy named `name`, diagnosed when it differs, which
// names it as `shown`; a regular file alone, and no link, when
// `regular_only`, as a class's copies are.
copy_report check_one(const corrige_settings& settings, const std::string& name,
                      const std::string& shown, bool regular_only = false);

// The reports that one(i) makes, so, each shown as the settings show it.
std::vector<copy_report> in_order(const corrige_settings& settings, std::size_t count,
                                  const std::function<copy_report(std::size_t)>& one,
                                  output_buffer& out);

}  // namespace etape3
