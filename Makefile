# Thin front door over CMake. `make test` and `make demo` are the two commands
# a newcomer needs; both first make sure the build tools are there
# (scripts/install-deps.sh: installed with apt-get on Debian, named when
# missing elsewhere).
# The sub-makes that CMake's build runs keep quiet about the folders they enter.
MAKEFLAGS      += --no-print-directory
BUILD_DIR      ?= build
SANITIZE_DIR   ?= build-sanitize
WINDOWS_DIR    ?= build-windows
BENCH_DIR      ?= build-bench
THREAD_DIR     ?= build-thread
FUZZ_DIR       ?= build-fuzz
DIST_DIR       ?= dist
FUZZ_SECONDS   ?= 60
JOBS           ?= $(shell nproc 2>/dev/null || echo 2)
# Where `make install` puts the library, its header and packages.
PREFIX         ?= /usr/local
# WERROR=ON turns the project's compiler warnings into errors (CI sets it),
# WERROR=OFF back; unset, a build folder keeps what it was configured with.
WERROR         ?=
CMAKE_FLAGS    ?=
CONFIGURE      = $(if $(WERROR),-DTRELLIS_WERROR=$(WERROR)) $(CMAKE_FLAGS)
WINDOWS_TOOLCHAIN = -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/mingw-w64-i686.cmake

.PHONY: all deps configure build test test-sanitize test-thread fuzz demo install clean \
        windows-deps windows test-windows release format-check format

all: build

deps:
	@bash scripts/install-deps.sh build

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CONFIGURE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The library, its header, the CMake package and the pkg-config file under
# PREFIX (`make install PREFIX=$$HOME/.local`).
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DTRELLIS_SANITIZE=ON $(CONFIGURE)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# The tests of calls from several threads under ThreadSanitizer: the library
# and the test programs labelled "thread" (tests/CMakeLists.txt names them).
test-thread: deps
	cmake -S . -B $(THREAD_DIR) -DTRELLIS_THREAD_SANITIZE=ON $(CONFIGURE)
	cmake --build $(THREAD_DIR) -j $(JOBS) --target thread_tests
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --test-dir $(THREAD_DIR) --output-on-failure -j $(JOBS) -L thread

# libFuzzer harnesses (clang, with ASan and UBSan), each run FUZZ_SECONDS over
# its seed corpus; FUZZERS="ini seed" runs only those.
FUZZERS        ?=
fuzz:
	@bash scripts/install-deps.sh build fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DTRELLIS_FUZZ=ON -DTRELLIS_TESTS=OFF $(CONFIGURE)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	bash scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZERS)

# The real target: trellis.dll for 32-bit Windows with MinGW-w64. `make
# windows` builds what a release holds, quietly (the build's output goes to
# a log shown only when it fails): the DLL with both import libraries
# (libtrellis.dll.a for MinGW, trellis.lib for Microsoft's linker),
# trellis-host.exe with CodeLedger.dll and ZeradODE.exe, which it loads and
# stages, and the release folder build-windows/release/trellis-win32.
# `make test-windows` builds the rest, the tests included, and runs them all
# under Wine.
windows-deps:
	@bash scripts/install-windows-deps.sh

WINDOWS_LOG    ?= $(WINDOWS_DIR)/windows-build.log
windows: windows-deps
	@mkdir -p $(WINDOWS_DIR)
	@echo "building trellis.dll, its import libraries, trellis-host.exe, CodeLedger.dll and ZeradODE.exe (log: $(WINDOWS_LOG)) ..."
	@{ cmake -S . -B $(WINDOWS_DIR) $(WINDOWS_TOOLCHAIN) $(CONFIGURE) && \
	   cmake --build $(WINDOWS_DIR) -j $(JOBS) --target trellis-artefacts; } \
	  > $(WINDOWS_LOG) 2>&1 || { cat $(WINDOWS_LOG); echo "build failed (log: $(WINDOWS_LOG))"; exit 1; }

test-windows: windows
	cmake --build $(WINDOWS_DIR) -j $(JOBS)
	@bash scripts/wine-session start
	ctest --test-dir $(WINDOWS_DIR) --output-on-failure -j $(JOBS); status=$$?; \
	  bash scripts/wine-session stop; exit $$status

# The demo needs only the library, the host program and the item-master
# library; their build goes to a log, shown only when it fails.
DEMO_LOG       ?= $(BUILD_DIR)/demo-build.log
demo: deps
	@mkdir -p $(BUILD_DIR)
	@echo "building the library and the host program (log: $(DEMO_LOG)) ..."
	@{ cmake -S . -B $(BUILD_DIR) $(CONFIGURE) && \
	   cmake --build $(BUILD_DIR) -j $(JOBS) --target trellis-artefacts; } \
	  > $(DEMO_LOG) 2>&1 || { cat $(DEMO_LOG); echo "build failed (log: $(DEMO_LOG))"; exit 1; }
	@$(BUILD_DIR)/trellis-host demo

# The release, from any tree, clean or built: the Linux library in
# $(BUILD_DIR) and the Windows artefacts in $(WINDOWS_DIR) are built as
# needed, then each build writes and checks its archive under $(DIST_DIR):
#   trellis-VERSION-win32.zip, trellis-VERSION-linux-x86_64.tar.gz
# and one SHA256SUMS lists both (`sha256sum -c SHA256SUMS` checks them).
# VERSION is MAJOR.MINOR.PATCH.BUILD, BUILD the number of commits.
RELEASE_LOG    ?= $(BUILD_DIR)/release-build.log
RELEASE_WINDOWS_LOG ?= $(WINDOWS_DIR)/release-build.log
release: deps windows-deps
	@mkdir -p $(BUILD_DIR) $(WINDOWS_DIR) $(DIST_DIR)
	@rm -f $(DIST_DIR)/trellis-*-win32.zip $(DIST_DIR)/trellis-*-linux-*.tar.gz $(DIST_DIR)/SHA256SUMS
	@echo "building the Linux release (log: $(RELEASE_LOG)) ..."
	@{ cmake -S . -B $(BUILD_DIR) -DTRELLIS_DIST_DIR=$(abspath $(DIST_DIR)) $(CONFIGURE) && \
	   cmake --build $(BUILD_DIR) -j $(JOBS) --target release-archive; } \
	  > $(RELEASE_LOG) 2>&1 || { cat $(RELEASE_LOG); echo "release failed (log: $(RELEASE_LOG))"; exit 1; }
	@echo "building the Windows release (log: $(RELEASE_WINDOWS_LOG)) ..."
	@{ cmake -S . -B $(WINDOWS_DIR) $(WINDOWS_TOOLCHAIN) -DTRELLIS_DIST_DIR=$(abspath $(DIST_DIR)) $(CONFIGURE) && \
	   cmake --build $(WINDOWS_DIR) -j $(JOBS) --target release-archive; } \
	  > $(RELEASE_WINDOWS_LOG) 2>&1 || { cat $(RELEASE_WINDOWS_LOG); echo "release failed (log: $(RELEASE_WINDOWS_LOG))"; exit 1; }
	@cd $(DIST_DIR) && sha256sum trellis-*-win32.zip trellis-*-linux-*.tar.gz > SHA256SUMS
	@cd $(DIST_DIR) && for f in trellis-*; do echo "$(DIST_DIR)/$$f"; done && echo "$(DIST_DIR)/SHA256SUMS"

# Benchmarks in an optimised build of their own: every figure beside its
# baseline, then the table of ratios. BENCH_ARGS go to the program (e.g.
# BENCH_ARGS=--benchmark_filter=link_).
.PHONY: bench
bench:
	@bash scripts/install-deps.sh build bench
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DTRELLIS_BENCH=ON -DTRELLIS_TESTS=OFF $(CONFIGURE)
	cmake --build $(BENCH_DIR) -j $(JOBS) --target trellis-bench
	$(BENCH_DIR)/trellis-bench $(BENCH_ARGS)

# The C and C++ sources of the tree against .clang-format: `make format-check`
# lists every difference and fails on one (CI runs it); `make format` rewrites
# the files. The sources are the files of the tree that git does not ignore
# (committed or not), or every source below the tree's folders where there is
# no git.
FORMAT_SOURCES = $(wildcard $(shell git ls-files --cached --others --exclude-standard \
                     '*.c' '*.cpp' '*.h' 2>/dev/null || \
                   find include src tests tools bench fuzz examples -name '*.c' -o -name '*.cpp' -o -name '*.h'))
format-check:
	@bash scripts/install-deps.sh format
	@clang-format --dry-run -Werror $(FORMAT_SOURCES) && echo "format: $(words $(FORMAT_SOURCES)) files as .clang-format wants them"

format:
	@bash scripts/install-deps.sh format
	clang-format -i $(FORMAT_SOURCES)

# The same kind of table for the real target: trellis.dll and the Windows
# benchmark program in an optimised build of their own, run under Wine (not
# part of CI: timings under Wine are noisy). BENCH_ARGS go to the program
# (e.g. BENCH_ARGS="--filter seed"; "--window-ms 0" skips the EnvSet.ini
# replacement window; "--library PATH" measures another build of trellis.dll,
# an older release say, through the same exports).
BENCH_WINDOWS_DIR ?= build-bench-windows
.PHONY: bench-windows
bench-windows: windows-deps
	cmake -S . -B $(BENCH_WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/mingw-w64-i686.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DTRELLIS_BENCH=ON -DTRELLIS_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_WINDOWS_DIR) -j $(JOBS) --target trellis-bench
	@bash scripts/wine-session start
	bash scripts/wine-run $(BENCH_WINDOWS_DIR)/trellis-bench.exe $(BENCH_ARGS); status=$$?; \
	  bash scripts/wine-session stop; exit $$status

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(WINDOWS_DIR) $(BENCH_DIR) $(BENCH_WINDOWS_DIR) $(THREAD_DIR) $(FUZZ_DIR)
