# Two set-up targets:
#   make run    installs the missing Debian packages that building and running
#               need, builds, shows a demo capture
#   make test   installs the missing packages the tests need as well, builds,
#               runs every test
# and the web page, make web and make web-serve (at the end).
# PRESET chooses the CMake preset (default, ci, debug); the build lands in
# build/$(PRESET).
#
#   make fuzz TARGET=name SECONDS=n   runs one fuzz target (fuzz/name_fuzz.cpp)
# for n seconds (default 60) with the clang fuzz preset, in build/fuzz. It
# starts from fuzz/corpus/name/ and fuzz/crashers/name/ and keeps what it
# finds in build/fuzz/corpus/name/; a failing input lands in
# build/fuzz/findings/name/. WORKERS=n runs n processes (default 1).
#
#   make fuzz-coverage   the coverage report of the fuzz corpora: each fuzz
# target's replay built with clang's coverage (the coverage preset, in
# build/coverage) runs its seeds, the inputs that once failed and what
# fuzzing runs kept in build/fuzz/corpus/; llvm-cov reports the system's
# folders by file in build/coverage/report/ (see fuzz/coverage.sh).
PRESET ?= default
JOBS ?= $(shell nproc)

define build
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j$(JOBS)
endef

.PHONY: run test fuzz fuzz-coverage

run:
	.ci/install-packages run
	$(build)
	build/$(PRESET)/bin/nxview build/$(PRESET)/demo/mandel.scr

# The browser tests (web/) run in make test when chromium and the built page
# are there; their driver, playwright-core, comes from the npm registry as
# web/package-lock.json pins it.
define web_test_driver
	@if command -v chromium >/dev/null && [ -f build/web/page/nxview.wasm ] && \
	    [ ! -d web/node_modules/playwright-core ]; then \
	  cd web && npm ci --no-audit --no-fund; fi
endef

test:
	.ci/install-packages test
	$(build)
	$(web_test_driver)
	ctest --preset $(PRESET) -j$(JOBS)

TARGET ?=
SECONDS ?= 60
WORKERS ?= 1
FUZZ_DIR = build/fuzz

fuzz:
	@test -n "$(TARGET)" -a -f fuzz/$(TARGET)_fuzz.cpp || \
	  { echo "make fuzz TARGET=name SECONDS=n: name is one of" \
	    $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp)); exit 2; }
	.ci/install-packages fuzz
	cmake --preset fuzz -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1
	cmake --build --preset fuzz -j$(JOBS) --target $(TARGET)_fuzz
	mkdir -p $(FUZZ_DIR)/corpus/$(TARGET) $(FUZZ_DIR)/findings/$(TARGET)
	$(FUZZ_DIR)/bin/$(TARGET)_fuzz $(FUZZ_DIR)/corpus/$(TARGET) fuzz/corpus/$(TARGET) \
	  $(wildcard fuzz/crashers/$(TARGET)) -max_total_time=$(SECONDS) -timeout=30 \
	  -close_fd_mask=1 -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/findings/$(TARGET)/ \
	  $(if $(filter-out 1,$(WORKERS)),-jobs=$(WORKERS) -workers=$(WORKERS))

FUZZ_TARGETS = $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp))

fuzz-coverage:
	.ci/install-packages
	cmake --preset coverage
	cmake --build --preset coverage -j$(JOBS) --target fuzz_format_standin \
	  $(patsubst %,fuzz_%_replay,$(FUZZ_TARGETS))
	fuzz/coverage.sh build/coverage $(FUZZ_DIR) $(FUZZ_TARGETS)

# The web page: nxview, hotkey and the format program compiled to
# WebAssembly by Debian's emscripten, in build/web/page/ (index.html,
# nxview.js, nxview.wasm: plain static files for any web server).
#   make web         installs emscripten when missing, builds the page
#   make web-serve   serves it on http://127.0.0.1:$(WEB_PORT)/
# Debian's emscripten finds its JavaScript modules (acorn) through NODE_PATH,
# which Debian's node searches by itself and other builds of node do not.
WEB_PORT ?= 8000

.PHONY: web web-serve

web:
	.ci/install-web-packages
	NODE_PATH=/usr/share/nodejs emcmake cmake --preset web
	NODE_PATH=/usr/share/nodejs cmake --build --preset web -j$(JOBS)

web-serve:
	@test -f build/web/page/nxview.wasm || { echo "make web first"; exit 2; }
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build/web/page
