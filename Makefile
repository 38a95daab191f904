# Two set-up targets:
#   make run    installs missing Debian packages, builds, shows a demo capture
#   make test   installs missing Debian packages, builds, runs every test
# PRESET chooses the CMake preset (default, ci, debug); the build lands in
# build/$(PRESET).
PRESET ?= default
JOBS ?= $(shell nproc)

define build
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j$(JOBS)
endef

.PHONY: run test

run:
	.ci/install-packages
	$(build)
	build/$(PRESET)/bin/nxview build/$(PRESET)/demo/mandel.scr

test:
	.ci/install-packages
	$(build)
	ctest --preset $(PRESET) -j$(JOBS)
