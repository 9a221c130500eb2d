# The front door: `make test` builds and runs every test natively; `make check`
# runs every CI leg in turn; `make demo` runs the command-line tool on the
# example system directory.  Everything depends on `make setup`, which installs
# what the legs need from Debian's packages when it is missing.

JOBS ?= $(shell nproc)
CTEST_JOBS ?= $(JOBS)
FUZZ_SECONDS ?= 30

# Debian packages each leg needs.
PACKAGES := cmake ninja-build g++ make binutils libgtest-dev libgmock-dev googletest \
            g++-powerpc-linux-gnu qemu-user clang libclang-rt-14-dev \
            libbenchmark-dev uuid-dev libssl-dev libcli11-dev libfmt-dev nlohmann-json3-dev pkgconf
# A benchmark family lists the packages of its peers in bench/<name>/packages.txt.
PACKAGES += $(shell cat bench/*/packages.txt 2>/dev/null)

SETUP_STAMP := build/.setup-done

.PHONY: setup build test check check-native check-asan check-tsan check-ppc check-fuzz \
        soak bench demo clean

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

# One CI leg: configure, build, run, and say how long it took.
define leg
	@start=$$(date +%s); \
	echo "=== leg $(1)"; \
	cmake --preset $(1) >/dev/null && \
	cmake --build --preset $(1) -j $(JOBS) && \
	ctest --preset $(1) -j $(CTEST_JOBS); \
	status=$$?; \
	echo "=== leg $(1): $$(( $$(date +%s) - start )) s, status $$status"; \
	exit $$status
endef

check-native: setup
	$(call leg,native)

check-asan: setup
	$(call leg,asan)

check-tsan: setup
	$(call leg,tsan)

check-ppc: setup
	$(call leg,ppc)

check-fuzz: setup
	@start=$$(date +%s); \
	echo "=== leg fuzz"; \
	cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j $(JOBS) && \
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh build/fuzz; \
	status=$$?; \
	echo "=== leg fuzz: $$(( $$(date +%s) - start )) s, status $$status"; \
	exit $$status

check: check-native check-asan check-tsan check-ppc check-fuzz

# Soak: the tests of locks and timing, each run SOAK_RUNS times in a row under
# ThreadSanitizer on two cores, as CI may have them, stopping at the first
# failure.  A family of such tests joins by adding its suites to SOAK_SUITES.
# Not part of `make check`.
SOAK_RUNS ?= 50
SOAK_JOBS ?= 2
SOAK_SUITES := NamedEvents NamedLocksAcrossProcesses NamedSemaphores NamedSemaphoreLocks \
               KilledWriters JarSharing JarCrash FirstCalls
SOAK_PATTERN := ^($(subst $(eval) ,|,$(strip $(SOAK_SUITES))))\.

soak: setup
	$(call configure_and_build,tsan)
	@start=$$(date +%s); \
	echo "=== soak: $(SOAK_RUNS) runs of each test of $(SOAK_SUITES) under tsan on cores 0,1"; \
	taskset -c 0,1 ctest --preset tsan -R '$(SOAK_PATTERN)' -j $(SOAK_JOBS) \
	  --repeat until-fail:$(SOAK_RUNS); \
	status=$$?; \
	echo "=== soak: $$(( $$(date +%s) - start )) s, status $$status"; \
	exit $$status

bench: build
	cmake --build --preset native --target benchmarks -j $(JOBS)
	bash bench/run.sh build

# Lays the example system directory into build/demo-root and tours it with
# vkstool.
demo: build
	@bash examples/demo.sh build

clean:
	rm -rf build
