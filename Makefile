# Two set-up targets:
#   make run    installs missing Debian packages, builds, shows a demo capture
#   make test   installs missing Debian packages, builds, runs every test
# PRESET chooses the CMake preset (default, ci, debug); the build lands in
# build/$(PRESET).
#
#   make fuzz TARGET=name SECONDS=n   runs one fuzz target (fuzz/name_fuzz.cpp)
# for n seconds (default 60) with the clang fuzz preset, in build/fuzz. It
# starts from fuzz/corpus/name/ and fuzz/crashers/name/ and keeps what it
# finds in build/fuzz/corpus/name/; a failing input lands in
# build/fuzz/findings/name/. WORKERS=n runs n processes (default 1).
PRESET ?= default
JOBS ?= $(shell nproc)

define build
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j$(JOBS)
endef

.PHONY: run test fuzz

run:
	.ci/install-packages
	$(build)
	build/$(PRESET)/bin/nxview build/$(PRESET)/demo/mandel.scr

test:
	.ci/install-packages
	$(build)
	ctest --preset $(PRESET) -j$(JOBS)

TARGET ?=
SECONDS ?= 60
WORKERS ?= 1
FUZZ_DIR = build/fuzz

fuzz:
	@test -n "$(TARGET)" -a -f fuzz/$(TARGET)_fuzz.cpp || \
	  { echo "make fuzz TARGET=name SECONDS=n: name is one of" \
	    $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp)); exit 2; }
	.ci/install-packages
	cmake --preset fuzz -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1
	cmake --build --preset fuzz -j$(JOBS) --target $(TARGET)_fuzz
	mkdir -p $(FUZZ_DIR)/corpus/$(TARGET) $(FUZZ_DIR)/findings/$(TARGET)
	$(FUZZ_DIR)/bin/$(TARGET)_fuzz $(FUZZ_DIR)/corpus/$(TARGET) fuzz/corpus/$(TARGET) \
	  $(wildcard fuzz/crashers/$(TARGET)) -max_total_time=$(SECONDS) -timeout=30 \
	  -close_fd_mask=1 -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/findings/$(TARGET)/ \
	  $(if $(filter-out 1,$(WORKERS)),-jobs=$(WORKERS) -workers=$(WORKERS))
