# Thin wrapper around CMake: `make run`, `make test`, `make bench`, `make package`.
BUILD       ?= build
ASAN_BUILD  ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD  ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS   ?= 1
P           ?= explore6
ARGS        ?=
CMAKE_ARGS  ?=
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
# Checks that the Debian packages of some groups of .ci/packages are there, installing missing ones.
PACKAGES    := .ci/install-packages

.PHONY: all build programs run test test-plain test-asan bench package fuzz clean web serve

all: build

# Everything, tests included.
build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVAMPIRES_TESTS=ON $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# Only what the programs need to run: the four programs, vampgen and the data files.
programs:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVAMPIRES_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# P is checked before anything is built, against the programs' names as CMake reads them from
# apps/programs.json (installing CMake first where it is missing).
run:
	@command -v cmake >/dev/null || $(PACKAGES) build
	@programs="$$(cmake -P cmake/ProgramNames.cmake)" && case " $$programs " in *" $(P) "*) ;; \
	  *) echo "P must be one of: $$programs" >&2; exit 2;; esac
	@$(PACKAGES) build
	@$(MAKE) --no-print-directory programs
	cd $(BUILD)/run && ./$(P) $(ARGS)

test:
	@$(PACKAGES) build test package optional terminals
	@$(MAKE) --no-print-directory test-plain test-asan

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The sanitizer build: -O1 keeps it quick and finds more through the optimiser's analysis, -g1 keeps
# line numbers for the reports. The terminal matrix runs in the plain build only: it tries the
# terminals, which the sanitizers do not change.
test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DVAMPIRES_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'slow|terminals'

bench:
	@$(PACKAGES) build bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVAMPIRES_TESTS=OFF -DVAMPIRES_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@# Every benchmark runs; the run fails after them when one missed a target or failed.
	cd $(BENCH_BUILD)/run && failed=; for b in ../bench/*_bench; do echo "== $$b"; \
	  $$b || failed="$$failed $${b##*/}"; done; \
	  if [ -n "$$failed" ]; then echo "make bench: missed a target or failed:$$failed" >&2; exit 1; fi

# The Debian packages: the programs, vampgen, the data files, the man pages and the README, and
# vampgen-mpi apart where MPI is installed. MAINTAINER='Name <address>' names who packaged them.
MAINTAINER ?=
package:
	@$(PACKAGES) build package
	@$(MAKE) --no-print-directory programs $(if $(MAINTAINER),CMAKE_ARGS="$(CMAKE_ARGS) -DVAMPIRES_MAINTAINER='$(MAINTAINER)'")
	cd $(BUILD) && cpack -G DEB

# The libFuzzer targets, built with clang, each run for FUZZ_SECONDS, FUZZ_JOBS of them at once
# (see tests/fuzz/run_fuzzers.sh).
fuzz:
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang (Debian package clang)" >&2; exit 1; }
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVAMPIRES_FUZZ=ON -DVAMPIRES_TESTS=OFF -DVAMPIRES_WERROR=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	FUZZ_BUILD=$(FUZZ_BUILD) FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) tests/fuzz/run_fuzzers.sh

# The web edition: static files in $(WEB_BUILD)/site/, the data files taken from the native build.
WEB_BUILD ?= build-web
PORT      ?= 8000
web:
	@$(PACKAGES) build
	@command -v emcmake >/dev/null || { echo "make web needs emscripten (apt-get install emscripten)" >&2; exit 2; }
	@$(MAKE) --no-print-directory programs
	NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B $(WEB_BUILD) -DVAMPIRES_DATA_DIR=$(abspath $(BUILD))/run
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

serve: web
	@echo "The web edition: http://127.0.0.1:$(PORT)/ (Ctrl-C stops the server)"
	cd $(WEB_BUILD)/site && python3 -m http.server $(PORT) --bind 127.0.0.1

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
