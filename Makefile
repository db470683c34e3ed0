SHELL := /bin/bash
# Wraps CMake. `make run` starts korvex on the examples, `make test` builds and runs every test.
# Both install missing Debian packages first (as root), or print the line that would.
# `make install` copies the built programs, korvex's window module, the Python module (with its
# type stubs), the manual
# pages and the examples (with the benchmark set of examples/bench/) under $(DESTDIR)$(PREFIX);
# `make uninstall` removes those files again.

BUILD      ?= build
ASAN_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
# ON: compiler warnings are errors (.ci/run sets it).
KORVEX_WERROR ?= OFF
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# clang and libclang-rt-dev (the sanitizer and fuzzer runtimes of `make fuzz`) are Debian's
# default versions, which come from one source package, so the runtime always matches the compiler.
PACKAGES   := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
              libncurses-dev libsdl2-dev libpng-dev tmux clang libclang-rt-dev xvfb \
              xdotool x11-apps libx11-dev groff man-db parallel pybind11-dev python3-dev \
              python3-pytest pmars libsqlite3-dev

PREFIX     ?= /usr/local
DESTDIR    ?=
bindir      = $(DESTDIR)$(PREFIX)/bin
# korvex looks for its window module in ../lib/korvex from its own folder.
moduledir   = $(DESTDIR)$(PREFIX)/lib/korvex
man1dir     = $(DESTDIR)$(PREFIX)/share/man/man1
man5dir     = $(DESTDIR)$(PREFIX)/share/man/man5
suitedir    = $(DESTDIR)$(PREFIX)/share/korvex
exampledir  = $(suitedir)/examples
# The Python module goes where Debian's python3 looks under the prefix: /usr/lib/python3/dist-packages
# for /usr, PREFIX/lib/python3.X/dist-packages elsewhere (/usr/local/lib/python3.11/dist-packages).
# Asked of the Python the build uses only when installing (these are expanded where used).
PYTHON     ?= /usr/bin/python3
python_version = $(shell $(PYTHON) -c 'import sys; print("%d.%d" % sys.version_info[:2])')
python_suffix  = $(shell $(PYTHON) -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
pythondir   = $(DESTDIR)$(PREFIX)/lib/$(if $(filter /usr,$(patsubst %/,%,$(PREFIX))),python3,python$(python_version))/dist-packages
PYTHON_MODULE = korvex$(python_suffix)
benchdir    = $(exampledir)/bench
PROGRAMS   := korvex pendrask quilla
MODULES    := korvex-sdl.so
MAN1       := man/korvex.1 man/pendrask.1 man/quilla.1
MAN5       := man/korvex.int.5
# The examples' sources, settings and Python scripts; a .red beside a .mac of the same name is
# pendrask's output (from `make run`), and assembled files and saved pictures are left out too.
EXAMPLES   := $(sort examples/korvex.int $(wildcard examples/*.mac) \
                $(filter-out $(patsubst %.mac,%.red,$(wildcard examples/*.mac)), \
                  $(wildcard examples/*.red)))
# The Python scripts among the examples, installed as programs.
EXAMPLE_SCRIPTS := $(sort $(wildcard examples/*.py))
# The module's type stubs, beside it.
PYTHON_TYPES := python/korvex.pyi python/py.typed
# The benchmark set of warriors, installed in a folder of its own below the examples.
BENCH_EXAMPLES := $(sort $(wildcard examples/bench/*.red))

.PHONY: all deps build test test-sanitize fuzz run bench clean format install uninstall

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing Debian packages. Install them with:"; \
	    echo "  sudo apt-get install$$missing"; \
	    exit 1; \
	  fi; \
	fi

# Configuring every time is cheap and picks up test files added since the last run.
build: deps
	cmake -S . -B $(BUILD) -G Ninja -DKORVEX_WERROR=$(KORVEX_WERROR) > /dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DKORVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
	  -DKORVEX_WERROR=$(KORVEX_WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS, under ASan and UBSan; a crash fails the run.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DKORVEX_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
	  -DKORVEX_WERROR=$(KORVEX_WERROR) \
	  -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for f in $(FUZZ_BUILD)/fuzz/*_fuzz; do \
	  [ -x "$$f" ] || continue; \
	  corpus=tests/fuzz/corpus/$$(basename $$f); mkdir -p $(FUZZ_BUILD)/corpus/$$(basename $$f); \
	  echo "fuzzing $$(basename $$f) for $(FUZZ_SECONDS) s"; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=1024 -print_final_stats=0 \
	    $(FUZZ_BUILD)/corpus/$$(basename $$f) $$( [ -d $$corpus ] && echo $$corpus ) 2>&1 | tail -n 3; \
	  [ $${PIPESTATUS[0]} -eq 0 ] || exit 1; \
	done

run: build
	cd examples && ../$(BUILD)/korvex

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && "$$b"; done; true

# Installs what `make` built in $(BUILD); it builds nothing itself, so that `sudo make install`
# leaves the build folder to its owner.
install:
	@for p in $(PROGRAMS); do \
	  [ -x "$(BUILD)/$$p" ] || { echo "$(BUILD)/$$p is missing: run make first" >&2; exit 1; }; \
	done
	@for m in $(MODULES) python/$(PYTHON_MODULE); do \
	  [ -f "$(BUILD)/$$m" ] || { echo "$(BUILD)/$$m is missing: run make first" >&2; exit 1; }; \
	done
	install -d "$(bindir)" "$(moduledir)" "$(pythondir)" "$(man1dir)" "$(man5dir)" "$(exampledir)" \
	  "$(benchdir)"
	install -m 755 $(addprefix $(BUILD)/,$(PROGRAMS)) "$(bindir)"
	install -m 644 $(addprefix $(BUILD)/,$(MODULES)) "$(moduledir)"
	install -m 644 "$(BUILD)/python/$(PYTHON_MODULE)" $(PYTHON_TYPES) "$(pythondir)"
	install -m 644 $(MAN1) "$(man1dir)"
	install -m 644 $(MAN5) "$(man5dir)"
	install -m 644 $(EXAMPLES) "$(exampledir)"
	install -m 755 $(EXAMPLE_SCRIPTS) "$(exampledir)"
	install -m 644 $(BENCH_EXAMPLES) "$(benchdir)"

# Removes exactly the files that install copies, and the suite's own folders once they are empty
# (Python's folders stay: they are Python's).
uninstall:
	rm -f $(addprefix "$(bindir)"/,$(PROGRAMS)) \
	  $(addprefix "$(moduledir)"/,$(MODULES)) \
	  "$(pythondir)/$(PYTHON_MODULE)" $(addprefix "$(pythondir)"/,$(notdir $(PYTHON_TYPES))) \
	  $(addprefix "$(man1dir)"/,$(notdir $(MAN1))) \
	  $(addprefix "$(man5dir)"/,$(notdir $(MAN5))) \
	  $(addprefix "$(exampledir)"/,$(notdir $(EXAMPLES) $(EXAMPLE_SCRIPTS))) \
	  $(addprefix "$(benchdir)"/,$(notdir $(BENCH_EXAMPLES)))
	@for d in "$(benchdir)" "$(exampledir)" "$(suitedir)" "$(moduledir)"; do \
	  if [ -d "$$d" ]; then rmdir --ignore-fail-on-non-empty "$$d"; fi; \
	done

format:
	find expr asm sim tui platform macro steps tests bench python -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs -r clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
