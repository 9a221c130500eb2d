# The front door: `make test` builds and runs every test natively; `make check`
# runs every CI leg in turn; `make demo` runs the command-line tool on the
# example system directory.  Everything depends on `make setup`, which installs
# what the legs need from Debian's packages when it is missing.

JOBS ?= $(shell nproc)
CTEST_JOBS ?= $(JOBS)
FUZZ_SECONDS ?= 30
# The fuzz leg of `make check` (and so of CI) shares this many seconds among
# its targets, so that the leg, build included, stays under ten minutes on two
# cores however many targets there are.  `make fuzz` runs longer.
FUZZ_BUDGET ?= 300
FUZZ_LONG_SECONDS ?= 300

# Debian packages each leg needs.
PACKAGES := cmake ninja-build g++ make binutils libgtest-dev libgmock-dev googletest \
            g++-powerpc-linux-gnu qemu-user clang libclang-rt-14-dev clang-tidy clang-format \
            libbenchmark-dev uuid-dev libssl-dev libcli11-dev libfmt-dev nlohmann-json3-dev pkgconf \
            graphviz help2man python3-jsonschema
# A benchmark family lists the packages of its peers in bench/<name>/packages.txt.
PACKAGES += $(shell cat bench/*/packages.txt 2>/dev/null)

SETUP_STAMP := build/.setup-done

.PHONY: setup build test check check-native check-asan check-tsan check-ppc check-clang \
        tidy format format-check check-fuzz fuzz soak bench demo docs clean

setup: $(SETUP_STAMP)

$(SETUP_STAMP): Makefile $(wildcard bench/*/packages.txt)
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	  else \
	    echo "missing packages; run: sudo apt-get update && sudo apt-get install$$missing"; exit 1; \
	  fi; \
	fi
	@mkdir -p build && touch $@

define configure_and_build
	cmake --preset $(1) >/dev/null
	cmake --build --preset $(1) -j $(JOBS)
endef

build: setup
	$(call configure_and_build,native)

test: build
	ctest --preset native -j $(CTEST_JOBS)

# One CI leg: configure, build (and the targets that the second argument
# names, which no test runs), run, then the command that the third argument
# gives, and say how long it all took.
define leg
	@start=$$(date +%s); \
	echo "=== leg $(1)"; \
	cmake --preset $(1) >/dev/null && \
	cmake --build --preset $(1) -j $(JOBS) && \
	$(if $(2),cmake --build --preset $(1) -j $(JOBS) --target $(2) && )\
	ctest --preset $(1) -j $(CTEST_JOBS)$(if $(3), && $(3)); \
	status=$$?; \
	echo "=== leg $(1): $$(( $$(date +%s) - start )) s, status $$status"; \
	exit $$status
endef

# The native leg compiles the benchmarks too, so that they cannot rot
# unseen; only `make bench` runs them.
check-native: setup
	$(call leg,native,benchmarks)

check-asan: setup
	$(call leg,asan)

check-tsan: setup
	$(call leg,tsan)

check-ppc: setup
	$(call leg,ppc)

# Everything, tests included, built by clang with warnings as errors, and the
# tests run without sanitizers (the asan and tsan legs have them); then
# clang-tidy over src/ and tools/ with the build's compile commands, every
# finding an error (.clang-tidy says which checks and why some are off).
check-clang: setup
	$(call leg,clang,,JOBS=$(JOBS) bash .ci/tidy build/clang)

# clang-tidy alone, over the clang build as it stands.
tidy: setup
	cmake --preset clang >/dev/null && cmake --build --preset clang -j $(JOBS)
	JOBS=$(JOBS) bash .ci/tidy build/clang

# Every C and C++ file that git keeps, in the style of .clang-format; the
# fuzz corpora are data, and what the build generates lies in build/, which
# git does not keep.  `make format` rewrites them, `make format-check` fails
# naming each file that differs.
FORMAT_FILES = git ls-files -z -- '*.c' '*.cpp' '*.h' ':(exclude)fuzz/corpus/*'

format: setup
	$(FORMAT_FILES) | xargs -0 -n 20 -P $(JOBS) clang-format -i

format-check: setup
	@mkdir -p build; $(FORMAT_FILES) | \
	  xargs -0 -n 20 -P $(JOBS) sh -c 'for f; do clang-format "$$f" | cmp -s - "$$f" || echo "$$f"; done' _ \
	  >build/format-check.txt; \
	if [ -s build/format-check.txt ]; then \
	  echo "not in the style of .clang-format (make format rewrites them):"; sort build/format-check.txt; exit 1; \
	fi; \
	echo "every C and C++ file is in the style of .clang-format"

check-fuzz: setup
	@start=$$(date +%s); \
	echo "=== leg fuzz"; \
	cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j $(JOBS) && \
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_BUDGET=$(FUZZ_BUDGET) bash fuzz/run.sh build/fuzz; \
	status=$$?; \
	echo "=== leg fuzz: $$(( $$(date +%s) - start )) s, status $$status"; \
	exit $$status

# Every fuzz target for FUZZ_LONG_SECONDS seconds, with no budget for the whole.
fuzz: setup
	cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_LONG_SECONDS) FUZZ_BUDGET=0 bash fuzz/run.sh build/fuzz

check: format-check check-native check-asan check-tsan check-ppc check-clang check-fuzz

# Soak: every test that uses threads, processes, locks or timing, each run
# SOAK_RUNS times in a row under every leg on two cores, as CI may have them,
# stopping at a test's first failure; then the tests labelled "soak" (which
# the test presets leave out) once on each leg.  A family of such tests
# joins by adding its suites to SOAK_SUITES.  Not part of `make check`: it
# takes a while.
SOAK_RUNS ?= 50
SOAK_JOBS ?= 2
SOAK_CPUS ?= 0,1
SOAK_LEGS ?= native asan tsan ppc
SOAK_SUITES := AtomicInt32 CreateGuid MakeGUID GuidMakers Mutex MutexSemaphores \
               NamedEvents NamedLocksAcrossProcesses NamedSemaphores NamedSemaphoreLocks \
               NamedSemaphoreFiles NamedSemaphoreHolders LockFiles \
               Semaphores Sleep TaskDelay TaskLock Tasks Thread Timestamp \
               KilledWriters RegistrarThreads CvksIniMgr SettingsFileLoad CrashRounds FullDisk \
               JarSharing JarCrash FirstCalls ConcurrentConstruction ConcurrentRegistrar InterruptedMerge
SOAK_PATTERN := ^($(subst $(eval) ,|,$(strip $(SOAK_SUITES))))\.

soak: setup
	@for leg in $(SOAK_LEGS); do \
	  cmake --preset $$leg >/dev/null && cmake --build --preset $$leg -j $(JOBS) || exit 1; \
	done
	SOAK_RUNS=$(SOAK_RUNS) SOAK_JOBS=$(SOAK_JOBS) SOAK_CPUS=$(SOAK_CPUS) SOAK_LEGS="$(SOAK_LEGS)" \
	  SOAK_PATTERN='$(SOAK_PATTERN)' bash tests/soak.sh

bench: build
	cmake --build --preset native --target benchmarks -j $(JOBS)
	bash bench/run.sh build

# The pictures of docs/ drawn from their text sources (Graphviz); the layers'
# source is itself made from their table, cmake/layers.cmake.
docs: setup
	cmake -DOUTPUT=docs/architecture.dot -P cmake/ArchitectureDot.cmake
	dot -Tpng docs/architecture.dot -o docs/architecture.png

# Lays the example system directory into build/demo-root and tours it with
# vkstool.
demo: build
	@bash examples/demo.sh build

clean:
	rm -rf build
