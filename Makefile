# Two entry points: `make run` plays the game in a window, `make test` runs
# every test headless. SANITIZE=1 builds Debug with AddressSanitizer + UBSan.
SANITIZE ?= 0
JOBS ?= $(shell nproc)
ifeq ($(SANITIZE),1)
BUILD := build-asan
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DLUDO_SANITIZE=ON
else
BUILD := build
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Release
endif

.PHONY: run test build deps bench clean

deps:
	@bash scripts/deps.sh

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/ludo $(ARGS)

test: build
	bash scripts/run-tests.sh $(BUILD)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUDO_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	bash scripts/run-bench.sh build-bench

clean:
	rm -rf build build-asan build-bench
