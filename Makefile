BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench sanitize tsan clean

all: build

deps:
	@sh scripts/deps.sh

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/palvex

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# The whole suite under AddressSanitizer with UndefinedBehaviorSanitizer, and
# under ThreadSanitizer, each in a build directory of its own. Some tests
# preload a library of their own, ahead of the sanitizer's runtime.
# Every report goes to a file in the build's reports/ as well: a palvex a test
# starts on a pseudo-terminal may end there without the test seeing why, so a
# report left there fails the run.
REPORTS = rm -rf reports && mkdir reports
CHECKREPORTS = if ls reports | grep -q .; then grep -h SUMMARY reports/*; \
	    echo "sanitizer reports in $$(pwd)/reports"; exit 1; fi

sanitize: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALVEX_BENCH=OFF \
	    -DPALVEX_SANITIZE=address,undefined
	cmake --build build-asan -j $(JOBS)
	cd build-asan && $(REPORTS) && \
	    ASAN_OPTIONS=verify_asan_link_order=0:log_path=$$(pwd)/reports/asan \
	    UBSAN_OPTIONS=print_stacktrace=1:log_path=$$(pwd)/reports/ubsan \
	    ctest --output-on-failure -j $(JOBS) --timeout 600; rc=$$?; $(CHECKREPORTS); exit $$rc

# A test's forked child may start threads (the alarm clock's); and each palvex
# need not wait a second at its exit, which a test starting hundreds of them
# cannot afford.
tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALVEX_BENCH=OFF \
	    -DPALVEX_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && $(REPORTS) && \
	    TSAN_OPTIONS=die_after_fork=0:atexit_sleep_ms=0:log_path=$$(pwd)/reports/tsan \
	    ctest --output-on-failure -j $(JOBS) --timeout 600; rc=$$?; $(CHECKREPORTS); exit $$rc

clean:
	rm -rf $(BUILD) build-asan build-tsan
