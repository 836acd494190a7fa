# Two entry points: `make run` plays the game in a window, `make test` runs
# every test headless (the browser build's among them). SANITIZE=1 builds
# Debug with AddressSanitizer + UBSan. `make web` builds the site for phones
# into build-web/site; `make serve` serves it on this machine and the network.
SANITIZE ?= 0
JOBS ?= $(shell nproc)
ifeq ($(SANITIZE),1)
BUILD := build-asan
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DLUDO_SANITIZE=ON
else
BUILD := build
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Release
endif

.PHONY: all run test build deps bench clean web serve

# Plain `make` builds the game.
all: build

deps:
	@bash scripts/deps.sh

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/ludo $(ARGS)

test: build web
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB) -j $(JOBS) --target web_tests
	bash scripts/run-tests.sh $(BUILD) $(WEB)

# The browser build: its C libraries from Debian's sources (cached outside
# the clone), the game as WebAssembly, then the site's folder.
WEB := build-web
web: build
	@bash scripts/deps.sh web
	@deps=$$(JOBS=$(JOBS) bash web/build-deps.sh) && \
	  if [ ! -f $(WEB)/build.ninja ]; then \
	    NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUDO_WEB_DEPS=$$deps; fi && \
	  NODE_PATH=/usr/share/nodejs cmake --build $(WEB) -j $(JOBS) && \
	  bash web/make-site.sh $(WEB) $(BUILD) $(WEB)/site

serve: web
	node web/serve.js $(WEB)/site $(PORT)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUDO_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	bash scripts/run-bench.sh build-bench

clean:
	rm -rf build build-asan build-bench build-web
