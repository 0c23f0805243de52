# Thin front door over CMake. `make test` and `make demo` are the two commands
# a newcomer needs; both install missing build tools first.
# The sub-makes that CMake's build runs keep quiet about the folders they enter.
MAKEFLAGS      += --no-print-directory
BUILD_DIR      ?= build
SANITIZE_DIR   ?= build-sanitize
WINDOWS_DIR    ?= build-windows
BENCH_DIR      ?= build-bench
THREAD_DIR     ?= build-thread
FUZZ_DIR       ?= build-fuzz
FUZZ_SECONDS   ?= 60
JOBS           ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS    ?=

.PHONY: all deps configure build test test-sanitize test-thread fuzz demo install clean windows-deps windows test-windows

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DTRELLIS_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# The tests of calls from several threads under ThreadSanitizer: the library,
# the threads test program and the export tests that share its module.
THREAD_TESTS   ?= threads_test linkdata_exports_test bookkeeping_exports_test accounts_exports_test
test-thread: deps
	cmake -S . -B $(THREAD_DIR) -DTRELLIS_THREAD_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(THREAD_DIR) -j $(JOBS) --target trellis $(THREAD_TESTS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --test-dir $(THREAD_DIR) --output-on-failure -j $(JOBS) \
	  -R '^(ModuleLock|ThreadedLibraryTest|ModuleTeardown|LinkDataExports|BookkeepingExports|AccountsExports)'

# libFuzzer harnesses (clang, with ASan and UBSan), each run FUZZ_SECONDS over
# its seed corpus; FUZZERS="ini seed" runs only those.
FUZZERS        ?=
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DTRELLIS_FUZZ=ON -DTRELLIS_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	bash scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZERS)

# The real target: trellis.dll for 32-bit Windows with MinGW-w64, its import
# library, trellis-host.exe and CodeLedger.dll; the tests run under Wine.
windows-deps:
	@bash scripts/install-windows-deps.sh

windows: windows-deps
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/mingw-w64-i686.cmake $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

test-windows: windows
	@bash scripts/wine-session start
	ctest --test-dir $(WINDOWS_DIR) --output-on-failure -j $(JOBS); status=$$?; \
	  bash scripts/wine-session stop; exit $$status

# The demo needs only the library, the host program and the item-master
# library; their build goes to a log, shown only when it fails.
DEMO_LOG       ?= $(BUILD_DIR)/demo-build.log
demo: deps
	@mkdir -p $(BUILD_DIR)
	@echo "building the library and the host program (log: $(DEMO_LOG)) ..."
	@{ cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) && \
	   cmake --build $(BUILD_DIR) -j $(JOBS) --target trellis trellis-host CodeLedger; } \
	  > $(DEMO_LOG) 2>&1 || { cat $(DEMO_LOG); echo "build failed (log: $(DEMO_LOG))"; exit 1; }
	@$(BUILD_DIR)/trellis-host demo

# Benchmarks in an optimised build of their own: every figure beside its
# baseline, then the table of ratios. BENCH_ARGS go to the program (e.g.
# BENCH_ARGS=--benchmark_filter=link_).
.PHONY: bench
bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DTRELLIS_BENCH=ON -DTRELLIS_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) -j $(JOBS) --target trellis-bench
	$(BENCH_DIR)/trellis-bench $(BENCH_ARGS)

# The same kind of table for the real target: trellis.dll and the Windows
# benchmark program in an optimised build of their own, run under Wine (not
# part of CI: timings under Wine are noisy). BENCH_ARGS go to the program
# (e.g. BENCH_ARGS="--filter seed"; "--window-ms 0" skips the EnvSet.ini
# replacement window).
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
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(WINDOWS_DIR) $(BENCH_DIR) $(THREAD_DIR) $(FUZZ_DIR)
