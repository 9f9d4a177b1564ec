# make run   -- install what is missing, build, generate the data, start the game
# make test  -- the same set-up, then every test
# make bench -- build and run the benchmarks, then measure the idle program
# make fuzz  -- the fuzz targets (clang, libFuzzer), each for a bounded number of runs
# make battle [SEED=n] [PLAYERS=n] [LIMIT=s] -- a headless battle of computer players
BUILD ?= build/release
JOBS  ?= $(shell nproc)
SEED    ?= 2
PLAYERS ?= 2

.PHONY: all setup configure build run test bench sanitize fuzz battle clean

all: build

setup:
	@bash tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@cd $(BUILD) && ./cirrovex $(ARGS)

test: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300

bench: build
	@$(BUILD)/bench/bench_cirrovex
	@python3 bench/idle_program.py $(BUILD)
	@python3 bench/headless_battle.py $(BUILD)

# A battle of computer players without window or sound, in build/.../battle; its last
# line is "outcome <text> checksum <hex>". LIMIT (game seconds) replaces the data set's
# battleSeconds.
battle: build
	@$(BUILD)/tools/cirrovex_battle $(BUILD) $(BUILD)/battle battleSeed=$(SEED) battlePlayers=$(PLAYERS) \
		$(if $(LIMIT),battleSeconds=$(LIMIT)) $(ARGS)

# The whole test suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: setup
	@cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCIRROVEX_SANITIZE=ON -DCIRROVEX_BENCH=OFF >/dev/null
	@cmake --build build/sanitize -j $(JOBS)
	@cd build/sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest -j $(JOBS) --output-on-failure --timeout 600

# The generated data set of the build gives the seeds of several targets. The targets
# run side by side: each has its own corpus and scratch directory.
fuzz: build
	@cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
		-DCIRROVEX_DATASET=$(abspath $(BUILD))/d >/dev/null
	@cmake --build build/fuzz -j $(JOBS)
	@ctest --test-dir build/fuzz -j $(JOBS) --output-on-failure

clean:
	rm -rf build
