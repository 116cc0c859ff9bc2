# Thin wrapper around CMake: `make run`, `make test`, `make bench`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
P          ?= explore6
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PROGRAMS   := explore6 explore8 explore10 longmul18

.PHONY: all build run test test-plain test-asan bench clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@case " $(PROGRAMS) " in *" $(P) "*) ;; *) echo "P must be one of: $(PROGRAMS)"; exit 2;; esac
	cd $(BUILD)/run && ./$(P)

test: test-plain test-asan

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The sanitizer build: -O1 keeps it quick and finds more through the optimiser's analysis, -g1 keeps
# line numbers for the reports.
test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DVAMPIRES_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE slow

bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVAMPIRES_TESTS=OFF -DVAMPIRES_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cd $(BENCH_BUILD)/run && for b in ../bench/*_bench; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
