# Plum Tide: `make play`, `make test`, `make bench`, `make install PREFIX=DIR`, `make package`.
# SANITIZE=1 builds with ASan and UBSan.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
ARGS ?=
PREFIX ?= /usr/local

ifeq ($(SANITIZE),1)
  BUILD_DIR := build-asan
  CMAKE_FLAGS += -DPLUMTIDE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  # Leaks inside system libraries only (fontconfig's caches); options given by the caller win.
  export LSAN_OPTIONS := suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0$(if $(LSAN_OPTIONS),:$(LSAN_OPTIONS))
else
  CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif

.PHONY: all deps configure build test soak play bench install package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) > $(BUILD_DIR).configure.log 2>&1 || (cat $(BUILD_DIR).configure.log; exit 1)

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

# The soak run (CTest label "soak") plays every shipped level for many seeds: `make soak`.
test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS) -LE soak

soak: build
	@$(BUILD_DIR)/bench/soak/soak_levels --jobs $(JOBS) $(SOAK_ARGS) $(or $(SOAK_LEVELS),content/levels)

play: build
	@$(BUILD_DIR)/app/plumtide $(ARGS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

# The programs, content, desktop entry, icons and service unit under PREFIX (DESTDIR is honoured).
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian packages plumtide_*.deb (the game) and plumtide-server_*.deb (the service), in
# $(BUILD_DIR)/packages/.
package: build
	@cd $(BUILD_DIR) && cpack -B $(CURDIR)/$(BUILD_DIR)/packages > cpack.log 2>&1 || (cat cpack.log; exit 1)
	@ls -1 $(BUILD_DIR)/packages/*.deb

clean:
	@rm -rf build build-asan build.configure.log build-asan.configure.log
