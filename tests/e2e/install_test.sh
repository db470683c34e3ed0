#!/usr/bin/env bash
# make install and make uninstall into temporary folders, with the programs of one build folder.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR VERSION
#
# Only reads the source and build folders (make builds nothing for install), so it runs beside the
# other tests. Exit 77 (skipped) when make or man is missing.
set -uo pipefail

src=$1
build=$2
version=$3

for tool in make man; do
    if ! command -v "$tool" > /dev/null; then
        echo "$tool is not installed: skipped (make test installs it as root)"
        exit 77
    fi
done

# A locale that may be missing would make man warn about it.
export LC_ALL=C.UTF-8
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
scratch=$tmp/scratch  # the outputs of the commands, apart from the installed trees
mkdir "$scratch"
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# make of the source tree with nothing inherited from a make that runs the tests.
run_make() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$src" BUILD="$build" "$@"
}

# The examples that belong to the tree, as paths inside examples/ (the benchmark set in bench/):
# git's files there, else the folder less generated files.
expected_examples() {
    if git -C "$src" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
        git -C "$src" ls-files --cached --others --exclude-standard -- examples | sed 's|^examples/||'
    else
        (cd "$src/examples" && ls -1 korvex.int *.mac *.red *.py bench/*.red)
    fi | sort
}

# check_window_module ROOT LAYOUT: korvex's window module is in ROOT/lib/korvex, links SDL, and the
# installed korvex loads it from there when its menu starts (seen in its memory map; with tmux).
check_window_module() {
    local root=$1 layout=$2
    local module="$root/lib/korvex/korvex-sdl.so"
    if [ ! -f "$module" ]; then
        fail "$layout: lib/korvex/korvex-sdl.so is not installed"
        return
    fi
    cmp -s "$module" "$build/korvex-sdl.so" || fail "$layout: $module differs from the built one"
    if command -v readelf > /dev/null; then
        readelf -d "$module" | grep -q 'Shared library: \[libSDL2' ||
            fail "$layout: $module does not link SDL2: $(readelf -d "$module" 2>&1 | grep NEEDED)"
    fi
    command -v tmux > /dev/null || return 0
    local work="$scratch/run" socket="korvex-install-$$"
    rm -rf "$work" && mkdir "$work" && cp "$src/examples/korvex.int" "$work/"
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s t -c "$work" \
        "unset DISPLAY WAYLAND_DISPLAY; ASAN_OPTIONS=detect_leaks=0 LANG=C.UTF-8 exec '$root/bin/korvex'"
    local shown=no
    for _ in $(seq 200); do
        if tmux -L "$socket" capture-pane -p -t t 2> /dev/null | grep -q 'loCation Execute Quit'; then
            shown=yes
            break
        fi
        sleep 0.1
    done
    local pid maps
    pid=$(tmux -L "$socket" display-message -p -t t '#{pane_pid}' 2> /dev/null)
    maps=$(cat "/proc/$pid/maps" 2> /dev/null)
    tmux -L "$socket" send-keys -t t q 2> /dev/null
    sleep 0.2
    tmux -L "$socket" kill-server 2> /dev/null
    if [ $shown != yes ]; then
        fail "$layout: the installed korvex showed no menu"
        return
    fi
    grep -qF "$(realpath "$module")" <<< "$maps" ||
        fail "$layout: the installed korvex did not load $module: $(grep -F .so <<< "$maps" | awk '{print $6}' | sort -u | tr '\n' ' ')"
}

# check_python_module ROOT DESTDIR PREFIX LAYOUT: Debian's python3 imports the installed module with
# no PYTHONPATH. Its search folders follow from its prefix (/usr for a PREFIX of /usr or /usr/local,
# where it looks in /usr/lib/python3/dist-packages and /usr/local/lib/python3.X/dist-packages), so
# the installed tree gets a python3 whose prefix is the same place under DESTDIR: a virtual
# environment's pyvenv.cfg there, and the interpreter linked beside it. Removed again afterwards.
check_python_module() {
    local root=$1 destdir=$2 prefix=$3 layout=$4
    local python=/usr/bin/python3 system=$root
    [ -x $python ] || return 0
    case $prefix in /usr | /usr/local) system=$destdir/usr ;; esac
    local made_bin=no
    [ -e "$system/bin/python3" ] || { mkdir -p "$system/bin" && ln -s $python "$system/bin/python3" && made_bin=yes; }
    printf 'home = /usr/bin\ninclude-system-site-packages = false\n' > "$system/pyvenv.cfg"
    local out
    out=$(cd "$scratch" && env -u PYTHONPATH -u PYTHONHOME "$system/bin/python3" -I -c '
import sys, korvex
imp = korvex.assemble(sys.argv[1])
r = korvex.battle(imp, imp, rounds=2, cycles=10, seed=1)
print(korvex.__file__, r.wins_a, r.wins_b, r.ties)' "$src/examples/imp.red" 2>&1)
    local status=$?
    rm -f "$system/pyvenv.cfg"
    [ $made_bin = yes ] && rm -f "$system/bin/python3"
    local module=${out%% *}
    [ $status -eq 0 ] && [ "${out#* }" = "0 0 2" ] && [[ $module == "$root"/lib/* ]] ||
        fail "$layout: python3 without PYTHONPATH: status $status, $out"
    [ $status -eq 0 ] && { cmp -s "$module" "$build"/python/korvex.*.so ||
        fail "$layout: $module differs from the built module"; }
    # The type stubs beside the module, as type checkers look for them.
    if [ $status -eq 0 ]; then
        local file
        for file in korvex.pyi py.typed; do
            cmp -s "$(dirname "$module")/$file" "$src/python/$file" ||
                fail "$layout: $file is not installed beside $module"
        done
    fi
}

# check_layout ROOT DESTDIR PREFIX: installs, checks everything under ROOT (= DESTDIR + PREFIX),
# uninstalls, and checks that only the files that were there before are left.
check_layout() {
    local root=$1 destdir=$2 prefix=$3
    local layout="DESTDIR='$destdir' PREFIX='$prefix'"
    # Files of others in the same folders, which uninstall must leave alone.
    mkdir -p "$root/bin" "$root/lib" "$root/share/man/man1"
    echo other > "$root/bin/other"
    echo other > "$root/lib/other.so"
    echo other > "$root/share/man/man1/other.1"
    local before
    before=$(cd "$tmp" && find . -path ./scratch -prune -o ! -type d -print | sort)

    if ! run_make install DESTDIR="$destdir" PREFIX="$prefix" > "$scratch/make.out" 2>&1; then
        cat "$scratch/make.out"
        fail "make install $layout"
        return
    fi

    for program in korvex pendrask quilla; do
        [ -f "$root/bin/$program" ] && [ -x "$root/bin/$program" ] ||
            fail "$layout: bin/$program is not an executable file"
    done
    for program in pendrask quilla; do
        local out
        out=$("$root/bin/$program" --version 2> "$scratch/err")
        [ $? -eq 0 ] && [ "$out" = "$program $version" ] && [ ! -s "$scratch/err" ] ||
            fail "$layout: $program --version printed '$out' $(cat "$scratch/err")"
    done
    check_window_module "$root" "$layout"
    check_python_module "$root" "$destdir" "$prefix" "$layout"
    "$root/bin/korvex" --help > "$scratch/out" 2>&1 && head -n 1 "$scratch/out" | grep -q '^usage: korvex' ||
        fail "$layout: korvex --help: $(cat "$scratch/out")"

    # Each page in its section, found by name in the installed tree and rendered without a warning.
    for page in 1/korvex 1/pendrask 1/quilla 5/korvex.int; do
        local section=${page%%/*} name=${page#*/}
        local file="$root/share/man/man$section/$name.$section"
        cmp -s "$file" "$src/man/$name.$section" || fail "$layout: $file differs from man/$name.$section"
        man --warnings -M "$root/share/man" "$section" "$name" > "$scratch/page" 2> "$scratch/err"
        local status=$?
        [ $status -eq 0 ] && [ ! -s "$scratch/err" ] && grep -q '^NAME' "$scratch/page" ||
            fail "$layout: man $section $name: status $status, $(cat "$scratch/err")"
        man --warnings -l "$file" > /dev/null 2> "$scratch/err" && [ ! -s "$scratch/err" ] ||
            fail "$layout: man -l $file: $(cat "$scratch/err")"
    done

    local installed expected
    installed=$(cd "$root/share/korvex/examples" 2> /dev/null && find . ! -type d | sed 's|^\./||' | sort)
    expected=$(expected_examples)
    [ -n "$expected" ] && [ "$installed" = "$expected" ] ||
        fail "$layout: examples installed: [$installed], expected [$expected]"
    for example in $expected; do
        cmp -s "$root/share/korvex/examples/$example" "$src/examples/$example" ||
            fail "$layout: example $example differs from its source"
        # The scripts are programs (they start with #!), the rest are data.
        local file="$root/share/korvex/examples/$example"
        if [[ $example == *.py ]]; then
            [ -x "$file" ] || fail "$layout: example $example is not executable"
        elif [ -x "$file" ]; then
            fail "$layout: example $example is executable"
        fi
    done

    if ! run_make uninstall DESTDIR="$destdir" PREFIX="$prefix" > "$scratch/make.out" 2>&1; then
        cat "$scratch/make.out"
        fail "make uninstall $layout"
        return
    fi
    local after
    after=$(cd "$tmp" && find . -path ./scratch -prune -o ! -type d -print | sort)
    [ "$after" = "$before" ] || fail "$layout: after uninstall: [$after], before install: [$before]"
    [ ! -e "$root/share/korvex" ] || fail "$layout: share/korvex is left"
    [ ! -e "$root/lib/korvex" ] || fail "$layout: lib/korvex is left"
    rm -rf "$root"
}

check_layout "$tmp/stage/usr" "$tmp/stage" /usr
check_layout "$tmp/stage/usr/local" "$tmp/stage" /usr/local
check_layout "$tmp/prefix" "" "$tmp/prefix"

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "make install and make uninstall: all checks passed"
