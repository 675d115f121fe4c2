# Thin wrapper over CMake: `make`, `make test`, `make demo`, `make fuzz FUZZ_SECONDS=N`,
# `make install PREFIX=... DESTDIR=...`, `make uninstall`, `make deb`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
TEST_BUILD := build/sanitize
# The fuzz programs: clang with libFuzzer, ASan and UBSan over the whole build.
FUZZ_BUILD := build/fuzz
FUZZ_SECONDS ?= 60
# Every row of the table; at most FUZZ_JOBS at once (default: the cores there are).
FUZZ_TARGETS := $(shell awk '/^[a-z]/ {print $$1}' tests/fuzz/targets.txt)
FUZZ_JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Line coverage of the corpora: the replay programs, built with clang's coverage.
COVERAGE_BUILD := build/coverage
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined \
  -fno-omit-frame-pointer

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all test fuzz fuzz-coverage demo bench clean setup format install uninstall deb

all: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: setup
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRX_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DRX_FUZZ=ON "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)" >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@FUZZ_JOBS=$(FUZZ_JOBS) scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

fuzz-coverage: setup
	@cmake -S . -B $(COVERAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping" >/dev/null
	@cmake --build $(COVERAGE_BUILD) -j $(JOBS) --target $(addprefix replay_,$(FUZZ_TARGETS))
	@scripts/fuzz.sh --coverage $(COVERAGE_BUILD) $(FUZZ_TARGETS)

demo: all
	@scripts/demo.sh

bench: all
	@$(BUILD)/rx_playback_bench
	@$(BUILD)/rx_bench
	@$(BUILD)/rxlog_speed
	@python3 bench/live_flood.py $(BUILD)/rxconsole

# The programs, man pages, completion, schema, service unit and examples under
# $(DESTDIR)$(PREFIX); build/install_manifest.txt lists what went where, for uninstall.
install: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@DESTDIR=$(DESTDIR) cmake --build $(BUILD) --target install

uninstall:
	@test -f $(BUILD)/install_manifest.txt || \
	  { echo "uninstall: nothing installed from $(BUILD) (no install_manifest.txt)" >&2; exit 1; }
	@xargs -d '\n' rm -fv -- < $(BUILD)/install_manifest.txt
	@rm -f $(BUILD)/install_manifest.txt

# A Debian package (debhelper), checked by lintian: build/deb/rxconsole_VERSION_ARCH.deb.
deb: setup
	@scripts/make_deb.sh $(BUILD)/deb

setup:
	@scripts/setup.sh

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
