# Moodhurl: make run | make test | make test-full | make bench | make simulate | make windows | make fuzz | make install | make package
SHELL := /bin/bash
BUILD ?= build
BUILD_WIN ?= build-win
JOBS ?= $(shell nproc)

.PHONY: run test bench bench-page simulate windows windows-installer fuzz build deps-run deps-test deps-package web \
        install package test-full test-unit test-host test-e2e test-window test-wine test-robust test-install \
        voicepack-check clean

run: deps-run build
	./$(BUILD)/moodhurl

deps-run:
	scripts/install-deps.sh run

deps-test:
	scripts/install-deps.sh test

# flock: several shells may build the same tree at once.
build:
	@mkdir -p $(BUILD)
	flock $(BUILD)/.lock cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	flock $(BUILD)/.lock cmake --build $(BUILD) -j $(JOBS)

# Installs the game, its desktop entry, icon and metadata under PREFIX (else the configured
# CMAKE_INSTALL_PREFIX, /usr/local by default), below DESTDIR when that is set.
PREFIX ?=
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")

# The Debian package, $(BUILD)/moodhurl_<version>_<arch>.deb.
package: deps-package build
	cd $(BUILD) && cpack -G DEB

deps-package:
	scripts/install-deps.sh package

# The served tree alone (build/web), for quick page work.
web:
	node tools/build-web.mjs $(BUILD)/web

# The Windows executable, cross-built with mingw-w64 (plus the two helpers of the Wine checks).
windows:
	scripts/install-deps.sh test
	@mkdir -p $(BUILD_WIN)
	flock $(BUILD_WIN)/.lock scripts/fetch-httplib.sh $(BUILD_WIN)/third_party
	flock $(BUILD_WIN)/.lock cmake -S . -B $(BUILD_WIN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DHTTPLIB_SINGLE_HEADER_DIR=$(abspath $(BUILD_WIN)/third_party)
	flock $(BUILD_WIN)/.lock cmake --build $(BUILD_WIN) -j $(JOBS)

# The Windows installer, $(BUILD_WIN)/Moodhurl-Setup-<version>.exe (NSIS).
windows-installer: windows
	flock $(BUILD_WIN)/.lock cmake --build $(BUILD_WIN) --target installer

# The balance table: seeded rounds of every scene by four scripted players, played headless in node
# (ROUNDS per scene and player, 50 unless given).
simulate:
	node tools/simulate/run.mjs --rounds $(or $(ROUNDS),50)

# Every test: unit tests of the page logic, the host against real sockets, the page in Chromium,
# the host's real window under Xvfb, the Windows build and its installer under Wine, the short
# robustness runs and the Linux install.
test: deps-test build windows windows-installer
	$(MAKE) test-unit test-host test-e2e test-window test-wine test-robust test-install

# The same checks, with every round of the browser tests played for its whole minute (make test
# plays one round whole and only the last seconds of the others).
test-full:
	MH_FULL_ROUNDS=1 $(MAKE) test

test-unit:
	node --test web/test/

test-host:
	ctest --test-dir $(BUILD) --output-on-failure

# Browser test files run as many at a time as the cores and memory free when the stage starts
# allow (e2e/lib/machine.sh; E2E_JOBS=n chooses). Every wait of the tests is scaled by how busy
# the machine is (MH_SLOW=n chooses the factor, 4 to 8); so is node's --test-timeout, which limits
# a whole test file, not one test: 10 minutes times the factor, where the longest file takes about
# 4 on an idle machine. A test file's process ends with its last test, whatever it left open.
E2E_JOBS ?= $(shell e2e/lib/machine.sh jobs)
test-e2e:
	slow=$${MH_SLOW:-$$(e2e/lib/machine.sh slow)}; \
	  MH_SLOW=$$slow node --test --test-force-exit --test-timeout=$$((600000 * slow)) --test-concurrency=$(E2E_JOBS) e2e/

test-window:
	e2e/host/voice.sh $(BUILD)
	e2e/host/run.sh $(BUILD)
	e2e/host/settings-restart.sh $(BUILD)
	e2e/host/sound.sh $(BUILD)
	e2e/host/effects-window.sh $(BUILD)
	e2e/host/scenery.sh $(BUILD)
	e2e/host/layers.sh $(BUILD)
	e2e/host/try.sh e2e/host/target.sh $(BUILD)
	e2e/host/try.sh e2e/host/face.sh $(BUILD)
	e2e/host/gl.sh $(BUILD)
	e2e/host/drop.sh $(BUILD)
	e2e/host/first-frame.sh $(BUILD)

test-wine:
	e2e/wine/run.sh $(BUILD) $(BUILD_WIN)
	e2e/wine/installer.sh $(BUILD) $(BUILD_WIN)

# The install rules and the Debian package: entries validated, contents listed, the package
# installed into a scratch root and removed again, the installed game started under Xvfb.
test-install: package
	e2e/install/run.sh $(BUILD)

# The path fuzzer for 1.5 million inputs (what half a minute gave on two busy cores), the load
# run of 12000 requests and the loopback-only listener check.
FUZZ_RUNS ?= 1500000
test-robust: build
	e2e/robust/run.sh $(BUILD) $(FUZZ_RUNS)

# Every benchmark figure with its reference, printed and written into BENCHMARKS.md. The Windows
# build is tried first for its size; without it that figure reads n/a.
bench: deps-test build $(BUILD)/bench/first-frame
	-$(MAKE) windows
	node bench/run.mjs $(BUILD) $(BUILD_WIN)

# Script time per frame of the game loop during a busy round, headless Chromium at 1280 x 800,
# the page served by the build's asset server. Writes build/bench/frame.json too.
bench-page: build
	BUILD=$(BUILD) node bench/frame.mjs

$(BUILD)/bench/first-frame: bench/host/first_frame.cpp
	@mkdir -p $(dir $@)
	g++ -std=c++17 -O2 -Wall -Wextra -Werror -o $@ $< -lX11

# The long fuzz run; new inputs collect in $(BUILD)/fuzz/corpus, crashes as $(BUILD)/fuzz/crash-*.
FUZZ_SECONDS ?= 1800
FUZZ_JOBS ?= $(shell echo $$(( $$(nproc) / 2 > 0 ? $$(nproc) / 2 : 1 )))
fuzz: deps-test
	$(MAKE) -C host/fuzz OUT=$(abspath $(BUILD))/fuzz run SECONDS=$(FUZZ_SECONDS) JOBS=$(FUZZ_JOBS)

# Measures the committed voice pack (edges, gaps, loudness, rate, English word error rate); it
# renders every clip again to compare, so it needs the speech engines: tools/voicepack/setup.sh.
voicepack-check:
	tools/voicepack/setup.sh
	node tools/voicepack/check.mjs

clean:
	rm -rf $(BUILD) $(BUILD_WIN)
