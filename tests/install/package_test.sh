#!/usr/bin/env bash
# The Debian package as a user meets it. One scenario a run:
#
# Usage: package_test.sh BUILD_DIR PACKAGE_DIR SCENARIO
#   build      makes the package from BUILD_DIR with CPack into PACKAGE_DIR
#              and unpacks it (dpkg-deb -x) into PACKAGE_DIR/root
#   contents   the package holds the programs, their links, the window
#              module, the screenshot files, the manual pages, the menu
#              entry, the icons, the AppStream metadata and the
#              documentation (the users' README), and nothing of the build's
#              own (tests, tools)
#   lintian    lintian finds no error in it
#   installed  the unpacked usr/bin/torveld, run headless from an empty
#              folder, finds its screenshot files and ends with 0
#   users_file a fmkit.sc1 of the user's in the current folder is shown
#              instead: the recorded last screen differs from the installed
#              file's
#   users_directory
#              a directory named fmkit.sc1 in the current folder ends the show
#              with "Path/File access error" and 255, without falling back
set -euo pipefail

build_dir=$(realpath "$1")
package_dir=$2
scenario=$3
root=$package_dir/root
# The window module's place below the prefix, as the build tree holds it.
module_in_build=$(cd "$build_dir" && find lib* -path '*/torveld/torveld-window.so' 2>/dev/null | head -n 1 || true)

fail() {
    echo "FAIL (package $scenario): $*"
    exit 1
}

the_package() {
    local found=("$package_dir"/torveld_*.deb)
    [ "${#found[@]}" = 1 ] && [ -f "${found[0]}" ] || fail "not one package in $package_dir: ${found[*]}"
    echo "${found[0]}"
}

# Runs the unpacked program headless in a fresh folder, recording into
# $work/record; prepare makes the folder's contents. Sets status.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_installed() {
    local prepare=$1
    mkdir -p "$work/here"
    "$prepare" "$work/here"
    status=0
    (cd "$work/here" && exec "$root/usr/bin/torveld" --display=headless --record="$work/record" \
        </dev/null >"$work/stdout" 2>"$work/stderr") || status=$?
}
nothing() { :; }

case $scenario in
    build)
        rm -rf "$package_dir"
        mkdir -p "$package_dir"
        (cd "$build_dir" && cpack -G DEB -B "$package_dir" >"$package_dir/cpack.log" 2>&1) ||
            { cat "$package_dir/cpack.log"; fail "cpack failed"; }
        dpkg-deb -x "$(the_package)" "$root"
        echo "PASS (package build): $(basename "$(the_package)")"
        ;;
    contents)
        package=$(the_package)
        dpkg-deb -c "$package" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}' | sed 's|^\./|/|' >"$work/list"
        for path in \
            /usr/games/torveld /usr/games/torveld-image \
            "/usr/bin/torveld -> ../games/torveld" "/usr/bin/torveld-image -> ../games/torveld-image" \
            /usr/share/torveld/fmkit.sc1 /usr/share/torveld/fmkit.sc2 \
            /usr/share/man/man6/torveld.6.gz /usr/share/man/man1/torveld-image.1.gz \
            /usr/share/applications/torveld.desktop \
            /usr/share/icons/hicolor/48x48/apps/torveld.png \
            /usr/share/icons/hicolor/128x128/apps/torveld.png \
            /usr/share/icons/hicolor/256x256/apps/torveld.png \
            /usr/share/metainfo/net.torveld.torveld.metainfo.xml \
            /usr/share/doc/torveld/README.md /usr/share/doc/torveld/copyright \
            /usr/share/doc/torveld/changelog.gz; do
            grep -qxF -- "$path" "$work/list" || fail "the package lacks $path"
        done
        # The window module, where the build put it beside the program (when
        # the build has the window).
        if [ -f "$build_dir/$module_in_build" ]; then
            grep -qxF "/usr/$module_in_build" "$work/list" || fail "the package lacks the window module"
        fi
        ! grep -E '^/usr/local/|^/usr/include/|/tests?/|bench|fuzz|make_(icons|screenshots)' "$work/list" ||
            fail "the package holds files it should not"
        for size in 48 128 256; do
            identify -format '%w x %h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/torveld.png" \
                >"$work/size" || fail "the ${size}-pixel icon is no picture"
            [ "$(cat "$work/size")" = "$size x $size" ] || fail "the ${size}-pixel icon is $(cat "$work/size")"
        done
        # Nearest sampling: the large icon is the middle one with each pixel doubled.
        icons=$root/usr/share/icons/hicolor
        difference=$(convert "$icons/128x128/apps/torveld.png" -scale 200% png:- |
            compare -metric AE - "$icons/256x256/apps/torveld.png" null: 2>&1) || true
        [ "$difference" = 0 ] || fail "the icons are not scaled by nearest sampling ($difference pixels differ)"
        # The README is the users' one, short, not the developers'.
        source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build_dir/CMakeCache.txt")
        readme=$root/usr/share/doc/torveld/README.md
        cmp -s "$readme" "$source_dir/docs/USING.md" || fail "the README shipped is not docs/USING.md"
        [ "$(stat -c %s "$readme")" -le 16384 ] || fail "the README shipped is $(stat -c %s "$readme") bytes, not short"
        # Each field read whole first: grep -q ending a pipe early would make
        # dpkg-deb fail on a closed pipe.
        for field in Maintainer Section Depends Description; do
            [ -n "$(dpkg-deb -f "$package" "$field")" ] || fail "no $field field"
        done
        [ "$(dpkg-deb -f "$package" Section)" = games ] || fail "the section is not games"
        [[ "$(dpkg-deb -f "$package" Depends)" == *libpng16* ]] || fail "the dependencies lack libpng"
        [[ "$(dpkg-deb -f "$package" Depends)" == *libdeflate0* ]] || fail "the dependencies lack libdeflate"
        # libsixel is the tests' and the benchmark's, never the program's.
        [[ "$(dpkg-deb -f "$package" Depends)" != *libsixel* ]] || fail "the dependencies name libsixel, which only the tests link"
        # The window's frame under Wayland comes from libdecor's plugin.
        [[ "$(dpkg-deb -f "$package" Recommends)" == *libdecor-0-plugin-1-cairo* ]] ||
            fail "the package does not recommend libdecor's plugin (the window's frame under Wayland)"
        echo "PASS (package contents): every installed path, icons of their sizes scaled by nearest sampling, the users' README, the control fields"
        ;;
    lintian)
        # Errors fail; warnings and notes are shown (the README explains
        # those left).
        status=0
        lintian --fail-on error --display-info "$(the_package)" >"$work/lintian" 2>&1 || status=$?
        grep -v "running with root privileges" "$work/lintian" || true
        [ "$status" = 0 ] || fail "lintian found errors (status $status)"
        echo "PASS (package lintian): no error"
        ;;
    installed)
        run_installed nothing
        [ "$status" = 0 ] || fail "the show ended with $status: $(cat "$work/stdout" "$work/stderr")"
        [ -s "$work/record/final.png" ] || fail "no last screen recorded"
        echo "PASS (package installed): found its screenshot files from an empty folder, status 0"
        ;;
    users_file)
        run_installed nothing
        [ "$status" = 0 ] || fail "the show with the installed files ended with $status"
        mv "$work/record/final.png" "$work/installed-final.png"
        rm -rf "$work/here" "$work/record"
        # The installed second screenshot, put where the first is looked for
        # first, in another case of letters.
        users_copy() { cp "$root/usr/share/torveld/fmkit.sc2" "$1/FMKIT.SC1"; }
        run_installed users_copy
        [ "$status" = 0 ] || fail "the show with the user's file ended with $status: $(cat "$work/stdout")"
        ! cmp -s "$work/installed-final.png" "$work/record/final.png" ||
            fail "the last screen is the same as with the installed file: the user's file was not shown"
        echo "PASS (package users_file): the user's fmkit.sc1 is shown instead of the installed one"
        ;;
    users_directory)
        a_directory() { mkdir "$1/fmkit.sc1"; }
        run_installed a_directory
        [ "$status" = 255 ] || fail "the show ended with $status, not 255"
        grep -qF "Path/File access error in module TORVELD  at address " "$work/stdout" ||
            fail "no \"Path/File access error\" report: $(cat "$work/stdout")"
        echo "PASS (package users_directory): \"Path/File access error\", status 255"
        ;;
    *)
        fail "no such scenario"
        ;;
esac
