# The two commands a person needs: `make run` and `make test`. The rest serve them.
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=

.PHONY: setup configure build test run screenshots bench asan fuzz install deb clean format check-format

setup:
	scripts/install-deps

configure: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

CTEST_ARGS ?=

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) $(CTEST_ARGS)

# Starts the program on the default emulated machine (~/.local/state/korvel/machine.img).
run: build
	$(BUILD)/bin/branding

screenshots: build
	scripts/screenshots $(BUILD)

bench: build
	scripts/bench $(BUILD)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, in a build tree of
# its own; leaks at exit that are the toolkit's or the font libraries' own are suppressed by
# tests/lsan.supp (each line says whose). ASAN_CTEST_ARGS narrows the run (ctest arguments).
ASAN_CTEST_ARGS ?=

asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DKVL_SANITIZE=ON -DKVL_BUILD_BENCH=OFF" CTEST_ARGS='$(ASAN_CTEST_ARGS)'


fuzz: setup
	scripts/fuzz

install: build
	cmake --install $(BUILD)

deb: build
	cd $(BUILD) && cpack -G DEB

# The C++ files as the checked-in .clang-format says (check-format fails on one that is not).
format:
	scripts/check-format --fix

check-format:
	scripts/check-format

clean:
	rm -rf $(BUILD) build-asan build-fuzz
