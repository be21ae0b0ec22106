# shellcheck shell=bash
# What the benchmark scripts share, sourced from the top of the source tree:
# bench_build TARGET... makes a release build of the targets, in build-bench
# (or in a folder of its own when ETAPE3_BENCH_CMAKE_ARGS adds options, say
# -DETAPE3_HARDEN=OFF), and sets bin to its folder.
bench_build() {
    local extra=${ETAPE3_BENCH_CMAKE_ARGS:-}
    local build=build-bench${extra:+-$(tr -c 'A-Za-z0-9=\n' _ <<<"$extra")}
    # shellcheck disable=SC2086
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DETAPE3_TESTS=OFF -DETAPE3_BENCH=ON $extra >/dev/null
    cmake --build "$build" -j "$(nproc)" --target "$@" >/dev/null
    # shellcheck disable=SC2034 # for the script that sources this
    bin=$(cd "$build" && pwd)
}
