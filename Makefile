# quillmere: build, run and test. Both entry points install what they need first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

ASAN_BUILD_DIR ?= build-asan
# Leaks and undefined behaviour fail the run; the suppressions cover third-party libraries only.
# Qt WebEngine's page teardown frees some objects with a size other than their allocation's
# (Chromium's own code): that one check is off, as it fails every test with a web page.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:new_delete_type_mismatch=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps configure build run test test-stress test-asan screenshots desktop-test clean

all: build

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/quillmere

# The whole suite: the offscreen tests side by side and the two desktop tests, each alone on
# the machine (RUN_SERIAL; each starts its own X server).
test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The offscreen suite STRESS_ROUNDS times in a row with 16 tests at once, to catch tests that
# only fail on a loaded machine; stops at the first failing round and names its tests.
STRESS_ROUNDS ?= 3
test-stress: build
	cd $(BUILD_DIR) && for round in $$(seq 1 $(STRESS_ROUNDS)); do \
		echo "== stress round $$round of $(STRESS_ROUNDS)"; \
		if ! QT_QPA_PLATFORM=offscreen ctest -j 16 -LE desktop --output-on-failure; then \
			echo "== stress round $$round failed:"; \
			cat Testing/Temporary/LastTestsFailed.log; \
			exit 1; \
		fi; \
	done

# PNG sheets of the screens and widgets, written to $(BUILD_DIR)/screenshots/.
screenshots: build
	cmake --build $(BUILD_DIR) --target screenshots

# The real program on Xvfb with openbox, without and with a compositing manager, driven through
# XTest; screenshots in $(BUILD_DIR)/desktop-shots/ (CTest label "desktop"; `make test` runs
# them too).
desktop-test: build
	cd $(BUILD_DIR) && ctest -L desktop --output-on-failure

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer in its own folder
# (not part of CI).
test-asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQL_SANITIZE=ON
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && QT_QPA_PLATFORM=offscreen $(SANITIZER_ENV) \
		ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
