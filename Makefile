# Two entry points for a fresh Debian machine: `make run` and `make test`.
BUILD ?= build
# Platform, core and the link server with their tests, without Qt Widgets, under AddressSanitizer and
# UndefinedBehaviorSanitizer (without the slow random-kill tests, label crash).
CORE_BUILD ?= $(BUILD)-core
# The fuzzing harnesses built with clang (libFuzzer) under the same sanitizers: only they and what they link.
FUZZ_BUILD ?= $(BUILD)-fuzz
FUZZERS := fuzz_template_expansion fuzz_launch_file fuzz_ini_reader fuzz_answer_classifiers fuzz_link_session
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all bootstrap configure build run test test-core test-fuzz bench install clean format

all: build

bootstrap:
	@./scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/bin/cordavo7

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-core
	@$(MAKE) --no-print-directory test-fuzz

test-core: bootstrap
	@cmake -S . -B $(CORE_BUILD) $(CMAKE_FLAGS) -DCORDAVO_CORE_ONLY=ON -DCORDAVO_SANITIZE=ON \
	  -DCORDAVO_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(CORE_BUILD) -j $(JOBS)
	@cd $(CORE_BUILD) && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -LE crash

test-fuzz: bootstrap
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DCORDAVO_CORE_ONLY=ON -DCORDAVO_SANITIZE=ON \
	  -DCORDAVO_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZERS)
	@cd $(FUZZ_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -L fuzz

bench: build
	@cmake --build $(BUILD) --target run_benchmarks

install: build
	@cmake --install $(BUILD) --prefix $(or $(PREFIX),/opt/cordavo)

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(CORE_BUILD) $(FUZZ_BUILD)
