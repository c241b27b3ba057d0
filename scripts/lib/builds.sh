# The builds the checks share and the platform rows (tests/platform_test.cpp): building a folder,
# running a stage's rows, the window managers of a stage's rows and their packages.

# configure_and_build COMPILER DIR [cmake args...]: DIR configured and built, by one check at a
# time (the lanes' checks share build-test, and tidy the clang check's folder).
configure_and_build() {
    mkdir -p "$2"
    with_lock "$2/.build.lock" "waiting for $(basename "$2"), which another check is building" \
        configure_and_build_now "$@"
}

configure_and_build_now() { # COMPILER DIR [cmake args...]
    local compiler="$1" dir="$2"
    shift 2
    # The compiler is chosen when a build folder is first configured (CXX is read only then).
    CXX="$compiler" cmake -S "$root" -B "$dir" -DMANDELBROT_TESTS=ON -DMANDELBROT_WARNINGS_AS_ERRORS=ON "$@" >/dev/null &&
        cmake --build "$dir" --parallel "$jobs"
}

# check_source_format: the C++ sources, tracked or new (not added to git yet, and not ignored), as
# this system's clang-format formats them; fails naming each place that differs.
check_source_format() {
    (cd "$root" && git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
        xargs -0 clang-format --dry-run --Werror) || return 1
    echo "formatting clean, as $(clang-format --version | sed 's/ *(.*//') formats it"
}

# seen_folder LABEL: the folder beside the stage's log where a failed check of the program's
# window saves what the display showed (MANDELBROT_SEEN_DIR), made empty.
seen_folder() {
    local folder="$root/build-test/$1-seen"
    rm -rf "$folder" && mkdir -p "$folder" && echo "$folder"
}

# run_platform_test LABEL VARIABLE EXE: the program test of one platform (tests/platform_test.cpp),
# driven by the native test build, with the platform's program named in VARIABLE. Skipped tests
# count as a failure here: the stage exists to run them.
run_platform_test() {
    local label="$1" variable="$2" exe="$3" seen
    configure_and_build g++ "$root/build-test" -DCMAKE_BUILD_TYPE=Release
    local log="$root/build-test/$label-test.log" status=0
    seen="$(seen_folder "$label")"
    # (ctest in the build folder: CMake 3.18, Debian 11's, has no --test-dir.)
    (cd "$root/build-test" && env "$variable=$exe" MANDELBROT_SEEN_DIR="$seen" \
        ctest -L "^$label\$" -V) >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        cat "$log"
        return "$status"
    fi
    grep -E '^[0-9]+: (\[ +(OK|SKIPPED|FAILED) +\]|read back|the compositor)|tests passed' "$log"
    if grep -q 'SKIPPED \]' "$log"; then
        echo "the $label program's tests were skipped" >&2
        return 1
    fi
}

# project_version: the version in the root CMakeLists.txt, the one place it is written.
project_version() {
    sed -n 's/^project(Mandelbrot VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"
}

# window_manager_packages NAME...: the packages of these window managers of the harness's table,
# as the harness itself lists them (under the names of this system's suite, where a generation's
# differ: package_renames), one a line.
window_manager_packages() {
    configure_and_build g++ "$root/build-test" -DCMAKE_BUILD_TYPE=Release >/dev/null
    local name
    for name in "$@"; do
        "$root/build-test/mandelbrot-headless" --packages "$name" | renamed_packages
    done
}

# stage_window_managers STAGE: the window managers of the stage's platform rows
# (tests/platform_test.cpp), one a line.
stage_window_managers() {
    configure_and_build g++ "$root/build-test" -DCMAKE_BUILD_TYPE=Release >/dev/null
    "$root/build-test/tests/platform_test" --window-managers "$1"
}
