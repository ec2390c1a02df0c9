#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Quorvel for 64-bit Windows with MinGW-w64 and tests it under Wine. Installs what it
# needs first.
#   scripts/windows.sh qt         Qt for Windows (static), into the cache, once
#   scripts/windows.sh libs       googletest and libxlsxwriter for Windows, into the cache
#   scripts/windows.sh suites     the engine, text and report suites, run under Wine, and the
#                                 report's outputs compared with the Linux build's
#   scripts/windows.sh window     quorvel.exe, quorvel-report.exe and quorvel-launcher.exe with
#                                 Qt for Windows; the window's suites and a whole test in the
#                                 real window, under Wine on a virtual display
#   scripts/windows.sh package    the zip and the MSI, from the window stage's build
#   scripts/windows.sh            all of these, in that order (what a fresh machine needs)
# Builds live in build-windows/ (QUORVEL_WINDOWS_BUILD_DIR). What is built once and kept lives
# in ~/.cache/quorvel (QUORVEL_CACHE): Qt takes about 40 minutes of two cores the first time.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${QUORVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel}
build=${QUORVEL_WINDOWS_BUILD_DIR:-$root/build-windows}
jobs=${QUORVEL_JOBS:-$(nproc)}
qt_version=6.4.2
qt=$cache/qt-$qt_version-mingw
libs=$cache/mingw-libs-4
mingw=x86_64-w64-mingw32

stage() { printf '\n==== windows: %s ====\n' "$*"; }
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

install_deps() {
    "$root/scripts/install-deps.sh" test
    mapfile -t wanted < <(sed 's/#.*//' "$root/scripts/deps/windows.txt" | tr -s ' \t' '\n' | grep -v '^$')
    local missing=() pkg
    for pkg in "${wanted[@]}"; do
        [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" = "install ok installed" ] ||
            missing+=("$pkg")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 \
            install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# Unpacks Debian's source of a package into $cache/src/<package> (a deb-src line for the
# machine's suite is added when there is none).
debian_source() {
    local pkg=$1 dir=$cache/src/$1
    if [ -f "$dir/.unpacked" ]; then
        echo "$dir"
        return
    fi
    if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        # The same keyring as the binary lines: apt refuses one source with two keyrings.
        local suite keyring=/usr/share/keyrings/debian-archive-keyring.gpg
        suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
        echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite main" |
            "${sudo[@]}" tee /etc/apt/sources.list.d/quorvel-deb-src.list >&2
        "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
    fi
    rm -rf "$dir"
    mkdir -p "$dir/.fetch"
    (cd "$dir/.fetch" && apt-get source -qq "$pkg" >&2)
    local unpacked
    unpacked=$(find "$dir/.fetch" -mindepth 1 -maxdepth 1 -type d | head -n1)
    [ -n "$unpacked" ] || { echo "apt-get source $pkg unpacked nothing" >&2; return 1; }
    mv "$unpacked" "$dir/tree"
    rm -rf "$dir/.fetch"
    touch "$dir/.unpacked"
    echo "$dir"
}

# Qt for Windows: qtbase from Debian's source, static, with the host's Qt tools (moc, rcc,
# uic) from Debian's packages. The toolchain file is copied into the cache because Qt's own
# toolchain file refers to it by path.
build_qt() {
    if [ -f "$qt/.complete" ]; then
        echo "Qt for Windows: cached in $qt"
        return
    fi
    local src
    src=$(debian_source qt6-base)/tree
    patch_qt "$src"
    local work=$cache/qt-$qt_version-mingw-build
    mkdir -p "$qt" "$work"
    cp "$root/cmake/mingw-w64.cmake" "$qt/mingw-w64.cmake"
    cmake -S "$src" -B "$work" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$qt/mingw-w64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$qt" -DCMAKE_BUILD_TYPE=Release \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DBUILD_SHARED_LIBS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF \
        -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_dynamicgl=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF -DFEATURE_directwrite3=ON \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
        -DFEATURE_system_jpeg=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_doubleconversion=OFF \
        -DFEATURE_testlib=ON -DFEATURE_widgets=ON -DFEATURE_style_fusion=ON \
        -DFEATURE_direct2d=OFF -DFEATURE_freetype=OFF -DFEATURE_jpeg=OFF \
        -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF \
        -DFEATURE_textodfwriter=OFF -DFEATURE_qmake=OFF -DFEATURE_androiddeployqt=OFF
    nice -n 15 cmake --build "$work" --parallel "$jobs"
    cmake --install "$work"
    touch "$qt/.complete"
    rm -rf "$work"
}

# Qt 6.4.2 with Direct2D off leaves the DirectWrite font database out of Gui, yet the Windows
# plugin still refers to it when DirectWrite 3 is on: the plugin is made to do without it, as
# Gui does (GDI fonts, the default).
patch_qt() {
    local file=$1/src/plugins/platforms/windows/qwindowsintegration.cpp
    sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' "$file"
    [ "$(grep -c '^#if QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)$' "$file")" -eq 2 ] ||
        { echo "Qt for Windows: could not patch $file" >&2; return 1; }
}

# googletest and libxlsxwriter for Windows, from Debian's sources, static, into the cache.
build_libs() {
    if [ -f "$libs/.complete" ]; then
        echo "googletest and libxlsxwriter for Windows: cached in $libs"
        return
    fi
    local googletest xlsxwriter work=$cache/mingw-libs-build
    googletest=$(debian_source googletest)/tree
    xlsxwriter=$(debian_source libxlsxwriter)/tree
    rm -rf "$libs" "$work"
    local common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake"
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$libs" -DBUILD_SHARED_LIBS=OFF)
    cmake -S "$googletest" -B "$work/googletest" "${common[@]}" -DBUILD_GMOCK=ON
    cmake --build "$work/googletest" --parallel "$jobs"
    cmake --install "$work/googletest"
    # File names are UTF-8 on every system: the library's Windows file calls (which take
    # UTF-8 names to UTF-16) are kept for MinGW-w64 too, where it leaves them out and opens
    # files in the ANSI code page.
    local patched=$work/xlsxwriter-source
    cp -r "$xlsxwriter" "$patched"
    sed -i '/^#ifdef __MINGW32__$/{N;N;s/^#ifdef __MINGW32__\n#undef _WIN32\n#endif$//}' \
        "$patched/src/packager.c" "$patched/src/utility.c"
    sed -i 's/^    if(MSVC)$/    if(MSVC OR MINGW)/' "$patched/CMakeLists.txt"
    grep -q 'undef _WIN32' "$patched/src/packager.c" "$patched/src/utility.c" &&
        { echo "libxlsxwriter: could not keep its Windows file calls" >&2; return 1; }
    xlsxwriter=$patched
    # zlib is MinGW-w64's static one; minizip and MD5 are the library's own copies. Numbers are
    # written with MinGW-w64's own printf, which rounds as glibc's does (the system's does not),
    # so that workbooks hold the same digits as on Linux; the library calls the compiler's
    # built-in snprintf, which would bypass it.
    cmake -S "$xlsxwriter" -B "$work/xlsxwriter" "${common[@]}" \
        -DCMAKE_C_FLAGS="-D__USE_MINGW_ANSI_STDIO=1 -D__builtin_snprintf=__mingw_snprintf" \
        -DZLIB_INCLUDE_DIR=/usr/$mingw/include -DZLIB_LIBRARY=/usr/$mingw/lib/libz.a
    cmake --build "$work/xlsxwriter" --parallel "$jobs"
    cmake --install "$work/xlsxwriter"
    rm -rf "$work"
    touch "$libs/.complete"
}

# Wine, quietly, in a prefix of its own in the cache (made once, in about half a minute).
wine_env() {
    export WINEPREFIX=${QUORVEL_WINEPREFIX:-$cache/wine}
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES="mscoree,mshtml=" # no offer to install Mono or Gecko
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
        /usr/lib/wine/wineserver -w || true
    fi
    # The window's fonts, "Arial" and "Courier", as fonts of the same metrics (Wine's own
    # stand-in is a serif).
    if ! grep -q '"Arial"="Liberation Sans"' "$WINEPREFIX/user.reg" 2>/dev/null; then
        local key='HKCU\Software\Wine\Fonts\Replacements'
        /usr/lib/wine/wine64 reg add "$key" /v Arial /d "Liberation Sans" /f >/dev/null 2>&1
        /usr/lib/wine/wine64 reg add "$key" /v Courier /d "Liberation Mono" /f >/dev/null 2>&1
        /usr/lib/wine/wineserver -w || true
    fi
}

# The engine, text and report suites: built for Windows and run under Wine, each program as
# one test (a program per test case would start Wine hundreds of times).
suites() {
    build_libs
    local dir=$build/suites-${libs##*-} # a new build when the libraries change
    PKG_CONFIG_LIBDIR="$libs/lib/pkgconfig:/usr/$mingw/lib/pkgconfig" \
        cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DQUORVEL_MINGW_PREFIXES="$libs" -DCMAKE_BUILD_TYPE=Release \
        -DQUORVEL_BUILD_UI=OFF -DQUORVEL_BUILD_TESTS=ON
    cmake --build "$dir" --parallel "$jobs" \
        --target engine_tests engine_append_child text_tests report_tests report_engine_tests
    wine_env
    ctest --test-dir "$dir" --output-on-failure --timeout 900 \
        --tests-regex '^(engine_tests|text_tests|report_tests|report_engine_tests)$'
    same_outputs "$dir/report/quorvel-report.exe"
}

# The report program on Windows writes the same bytes as on Linux, in folders whose names have
# accents: the table, the long table, the messages. (Workbooks differ in their creation time,
# and may in a 16th significant digit, beyond what a spreadsheet keeps: the two systems' maths
# libraries round the last bit differently.) Needs the Linux build's program:
# QUORVEL_LINUX_REPORT, or build/report/quorvel-report.
same_outputs() {
    local windows=$1 linux=${QUORVEL_LINUX_REPORT:-${QUORVEL_BUILD_DIR:-$root/build}/report/quorvel-report}
    if [ ! -x "$linux" ]; then
        echo "same outputs as on Linux: SKIPPED (no Linux build of quorvel-report at $linux)"
        return
    fi
    local work
    work=$(mktemp -d)
    local system key=$work/k.key
    printf 'a key of at least sixteen bytes\n' >"$key"
    for system in linux windows; do
        local here="$work/$system/Classe été"
        mkdir -p "$here/salle é" "$here/room14"
        cp "$root/tests/report/data/room12/quorvel_dat.txt" "$here/salle é/"
        cp "$root/tests/report/data/room14/quorvel_dat.txt" "$here/room14/"
        local args=(-o "résultats é.csv" --long "long é.csv" --xlsx "classeur é.xlsx"
            --pseudonymise ../../k.key
            --decimal-comma "salle é/quorvel_dat.txt" room14/quorvel_dat.txt)
        if [ $system = linux ]; then
            (cd "$here" && "$linux" "${args[@]}" >stdout.txt 2>stderr.txt) || true
        else
            (cd "$here" && /usr/lib/wine/wine64 "$windows" "${args[@]}" >stdout.txt 2>stderr.txt) || true
        fi
    done
    local file differ=0
    for file in "résultats é.csv" "long é.csv" stdout.txt stderr.txt; do
        if ! cmp "$work/linux/Classe été/$file" "$work/windows/Classe été/$file"; then
            differ=1
        fi
    done
    [ -s "$work/windows/Classe été/résultats é.csv" ] || differ=1
    [ -s "$work/windows/Classe été/classeur é.xlsx" ] || differ=1
    rm -rf "$work"
    if [ $differ -ne 0 ]; then
        echo "same outputs as on Linux: FAILED" >&2
        return 1
    fi
    echo "same outputs as on Linux: passed"
}

# The programs with Qt for Windows, the window's suites under Wine on a virtual display, and a
# whole test in the real window. Without Qt for Windows in the cache this shows as skipped.
window_dir=$build/window-${libs##*-}
have_qt() {
    [ -f "$qt/.complete" ] && return 0
    echo "$1: SKIPPED (no Qt for Windows in $qt; scripts/windows.sh qt builds it)"
    return 1
}
build_window() { # TARGET...
    build_libs
    PKG_CONFIG_LIBDIR="$libs/lib/pkgconfig:/usr/$mingw/lib/pkgconfig" \
        cmake -S "$root" -B "$window_dir" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQUORVEL_MINGW_PREFIXES="$libs" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=ON
    cmake --build "$window_dir" --parallel "$jobs" --target quorvel quorvel-report \
        quorvel-launcher "$@"
}
display=(xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1024x768x24")
whole_test() {
    "${display[@]}" "$root/tests/windows/whole_test.sh" "$window_dir/ui/quorvel.exe" \
        "$root/quorvel_res" "$window_dir/whole-test.png"
}
window() {
    have_qt "the window on Windows" || return 0
    build_window quorvel_ui_units_test quorvel_ui_window_test quorvel_ui_items_test \
        quorvel_ui_records_roundtrip_test
    wine_env
    "${display[@]}" ctest --test-dir "$window_dir" --output-on-failure --timeout 1200 \
        --tests-regex '^ui_'
    whole_test
}

# What a school downloads: a portable folder as a zip, and the MSI, both in $build/dist.
package() {
    have_qt "the zip and the MSI" || return 0
    build_window
    wine_env
    local version
    version=$(sed -n 's/^project(quorvel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
    local dist=$build/dist stage=$build/dist/quorvel-$version-windows-x64
    rm -rf "$dist"
    mkdir -p "$stage/quorvel_res"
    local program
    for program in ui/quorvel.exe report/quorvel-report.exe packaging/windows/quorvel-launcher.exe; do
        $mingw-strip -o "$stage/${program##*/}" "$window_dir/$program"
    done
    local name
    while IFS=$'\t' read -r _ _ name; do
        cp "$root/$name" "$stage/quorvel_res/"
    done < <(tail -n +2 "$root/engine/catalogue.tsv")
    cp "$window_dir/packaging/windows/README.txt" "$stage/README.txt"
    sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
    sed 's/$/\r/' "$cache/src/qt6-base/tree/LICENSES/LGPL-3.0-only.txt" >"$stage/LICENSE-Qt.txt"
    sed 's/$/\r/' "$root/quorvel_res/README.md" >"$stage/word-lists.txt"
    (cd "$dist" && zip -qrX "quorvel-$version-windows-x64.zip" "quorvel-$version-windows-x64")
    cp "$root/packaging/windows/quorvel.ico" "$stage/"
    # wixl takes the files' paths relative to the folder it runs in.
    (cd "$stage" && wixl -a x64 -D SourceDir=. -o "$dist/quorvel-$version-x64.msi" \
        "$window_dir/packaging/windows/quorvel.wxs")
    "$root/tests/windows/check_packages.sh" "$dist/quorvel-$version-windows-x64.zip" \
        "$dist/quorvel-$version-x64.msi"
    echo "made: $dist/quorvel-$version-windows-x64.zip and $dist/quorvel-$version-x64.msi"
}

what=${1:-all}
case $what in
    qt)
        install_deps
        stage "Qt $qt_version for Windows"
        build_qt
        ;;
    libs)
        install_deps
        stage "googletest and libxlsxwriter for Windows"
        build_libs
        ;;
    suites)
        # What the suites need is in scripts/deps/test-windows.txt.
        "$root/scripts/install-deps.sh" test
        stage "engine, text and report suites under Wine"
        suites
        ;;
    window)
        install_deps
        stage "the window on Windows, under Wine"
        window
        ;;
    whole-test)
        # The programs and the whole test in the real window only (the test command's stage).
        install_deps
        stage "a whole test in the real window on Windows, under Wine"
        if have_qt "a whole test in the real window"; then
            build_window
            wine_env
            whole_test
        fi
        ;;
    package)
        install_deps
        stage "the zip and the MSI"
        package
        ;;
    all)
        install_deps
        stage "Qt $qt_version for Windows"
        build_qt
        stage "engine, text and report suites under Wine"
        suites
        stage "the window on Windows, under Wine"
        window
        stage "the zip and the MSI"
        package
        ;;
    *)
        echo "usage: $0 [qt|libs|suites|window|whole-test|package|all]" >&2
        exit 2
        ;;
esac
