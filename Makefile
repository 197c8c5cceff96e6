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
comma := ,

# $(call sanrun,directory,sanitizers,environment of the run)
define sanrun
	cmake -S . -B $(1) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALVEX_BENCH=OFF \
	    -DPALVEX_SANITIZE=$(2)
	cmake --build $(1) -j $(JOBS)
	cd $(1) && $(REPORTS) && \
	    $(3) \
	    ctest --output-on-failure -j $(JOBS) --timeout 600; rc=$$?; $(CHECKREPORTS); exit $$rc
endef

sanitize: deps
	$(call sanrun,build-asan,address$(comma)undefined,ASAN_OPTIONS=verify_asan_link_order=0:log_path=$$(pwd)/reports/asan \
	    UBSAN_OPTIONS=print_stacktrace=1:log_path=$$(pwd)/reports/ubsan)

# A test's forked child may start threads (the alarm clock's); and each palvex
# need not wait a second at its exit, which a test starting hundreds of them
# cannot afford.
tsan: deps
	$(call sanrun,build-tsan,thread,TSAN_OPTIONS=die_after_fork=0:atexit_sleep_ms=0:log_path=$$(pwd)/reports/tsan)

clean:
	rm -rf $(BUILD) build-asan build-tsan
