# make demo   renders the example figures into out/
# make test   builds everything and runs the C++ tests, the Python tests on 3.12 and 3.13 and the
#             install tests of the sdist and the wheels
# make sdist  the source distribution in dist/, with the third-party code it compiles against
# make wheel  the wheels for 3.12 and 3.13 in dist/, repaired to a manylinux tag
# make bench  times the engine against a reference plotting library
# make test-sanitize  C++ and Python tests against an AddressSanitizer/UBSan build (build/asan)
# make test-fma       Python tests and golden images against a build with FMA and AVX2 (build/fma)
# make fuzz-smoke     replays the regressions and seeds of the fuzzers, then fuzzes each for a while (the
#                     PNG encoder's round trip included)
# make fuzz           a long fuzzing run of the pipeline: FUZZ_SECONDS (3600) on FUZZ_WORKERS (2) processes
# make fuzz-fonts     the same for font files
SHELL := /bin/bash
VENV := .venv
PY := $(VENV)/bin/python
# The second interpreter: its module is built in a tree of its own; ccache supplies the core.
VENV313 := .venv313
PY313 := $(VENV313)/bin/python
PY313_ENV := SKBUILD_BUILD_DIR=build/module313
DIST := dist
CMAKE := $(VENV)/bin/cmake
SOURCES := $(shell find src bindings python -type f -not -name '*.pyc' 2>/dev/null) CMakeLists.txt pyproject.toml \
  tools/write_template_schema.cpp $(wildcard examples/*.json examples/data/*.csv)
# pip builds the module here (pyproject.toml); the C++ tests are built in the same tree, so a
# clean `make test` compiles the core once.
MODULE_BUILD := build/module
# Every build compiles through ccache: the 3.13 module reuses the core's objects of the 3.12
# build, and a rebuilt tree only what changed. Paths below the worktree are hashed relative to
# it. (This ccache does not hash -fsanitize-ignorelist files: the fuzz build names it.)
export CMAKE_C_COMPILER_LAUNCHER := ccache
export CMAKE_CXX_COMPILER_LAUNCHER := ccache
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: all demo golden test test-cpp test-python test-pythons test-python313 test-packaging sdist wheel docs docs-check typing bench clean test-sanitize test-fma fuzz-build \
  fuzz-smoke fuzz-smoke-fonts fuzz fuzz-font-seeds fuzz-fonts fuzz-png-seeds fuzz-smoke-png
all: test

$(VENV)/.requirements: tools/requirements-dev.txt tools/bootstrap.sh
	tools/bootstrap.sh

$(VENV313)/.requirements: tools/requirements-dev.txt tools/bootstrap.sh
	tools/bootstrap.sh 3.13

# The module is rebuilt and reinstalled only when a source changed.
$(VENV)/.module: $(VENV)/.requirements $(SOURCES)
	$(PY) -m pip install -q --disable-pip-version-check --no-build-isolation --no-deps .
	touch $@

$(VENV313)/.module: $(VENV313)/.requirements $(SOURCES)
	$(PY313_ENV) $(PY313) -m pip install -q --disable-pip-version-check --no-build-isolation --no-deps .
	touch $@

test-cpp: $(VENV)/.module
	$(CMAKE) -S . -B $(MODULE_BUILD) -DTARQUELL_BUILD_TESTS=ON >/dev/null
	$(CMAKE) --build $(MODULE_BUILD)
	cd $(MODULE_BUILD) && ../../$(VENV)/bin/ctest -j2 --output-on-failure

test-python: $(VENV)/.module
	$(PY) -m pytest -q tests/python

test-python313: $(VENV313)/.module
	$(PY313_ENV) $(PY313) -m pytest -q tests/python

# The sdist built with pip alone where the Debian packages are hidden, the wheels installed into
# fresh venvs; both render the examples.
test-packaging: sdist wheel
	$(PY) -m pytest -q --durations=4 tests/packaging

# Both interpreters' suites at once: each keeps about one core busy, and there are two. Both
# modules are built first, so the 3.12 run finds .venv313 for its interpreter-mismatch test.
test-pythons: $(VENV)/.module $(VENV313)/.module
	mkdir -p build
	$(PY313_ENV) $(PY313) -m pytest -q -p no:cacheprovider tests/python > build/pytest-3.13.log 2>&1 & other=$$!; \
	$(PY) -m pytest -q tests/python; mine=$$?; \
	wait $$other; theirs=$$?; echo "--- the same tests on Python 3.13:"; cat build/pytest-3.13.log; \
	test $$mine -eq 0 -a $$theirs -eq 0

test: test-cpp test-pythons test-packaging docs-check

sdist: $(VENV)/.requirements
	rm -f $(DIST)/tarquell-*.tar.gz
	$(PY) tools/make_sdist.py $(DIST)

# Built from the module trees the tests use (nothing is compiled again); auditwheel copies
# libdeflate into the wheels and gives them the manylinux tag their symbol versions allow.
wheel: $(VENV)/.module $(VENV313)/.module
	rm -rf build/wheel $(DIST)/tarquell-*.whl
	$(PY) -m pip wheel -q --disable-pip-version-check --no-build-isolation --no-deps -w build/wheel .
	$(PY313_ENV) $(PY313) -m pip wheel -q --disable-pip-version-check --no-build-isolation --no-deps -w build/wheel .
	PATH="$(abspath $(VENV))/bin:$$PATH" $(VENV)/bin/auditwheel repair -w $(DIST) build/wheel/tarquell-*.whl

# docs/templates.md is generated from the template schema; the check fails when it is stale.
# The template reference and the fuzzer's dictionary, both made from the schema.
docs: $(VENV)/.module
	$(PY) tools/template_docs.py
	$(PY) tools/fuzz_dictionary.py > fuzz/template.dict

docs-check: $(VENV)/.module
	$(PY) tools/template_docs.py --check
	$(PY) tools/fuzz_dictionary.py | cmp -s - fuzz/template.dict || \
	  { echo "fuzz/template.dict is out of date: run make docs" >&2; exit 1; }

# The stub and the README example under mypy --strict, pyright and stubtest (also part of test-python).
typing: $(VENV)/.module
	$(PY) -m pytest -q tests/python/test_typing.py

demo: $(VENV)/.module
	$(PY) examples/render_all.py out

# After an intended change of the output: rewrite the stored images, then look at them.
golden: $(VENV)/.module
	$(PY) examples/render_all.py examples/golden

bench: $(VENV)/.module
	$(PY) -m pip install -q --disable-pip-version-check matplotlib
	$(PY) bench/bench.py
	$(PY) bench/bench_bars.py
	$(PY) bench/bench_png.py
	$(PY) bench/bench_batch.py
	$(PY) bench/bench_lines.py
	$(PY) bench/bench_serve.py
	$(PY) bench/hostile_inputs.py --budget 1000000000

# The sanitized module is imported from build/asan ahead of the installed one; CPython is not
# built with ASan, so its runtime is preloaded, and CPython's own exit-time "leaks" are not reported.
ASAN_BUILD := build/asan
ASAN_PYTHON_ENV := PYTHONPATH=$(abspath $(ASAN_BUILD)) \
  LD_PRELOAD="$$(gcc -print-file-name=libasan.so) $$(gcc -print-file-name=libubsan.so)" \
  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The Python tests against another build of the module; the type checks of the stub and the
# package (test_typing.py) do not depend on how the module was compiled and run in `make test`.
# Two workers, one per core: these runs have the machine to themselves.
OTHER_BUILD_TESTS := -n 2 tests/python --ignore=tests/python/test_typing.py

test-sanitize: $(VENV)/.requirements
	$(CMAKE) -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
	  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DTARQUELL_SANITIZE=ON \
	  -DTARQUELL_BUILD_TESTS=ON -DTARQUELL_BUILD_PYTHON=ON \
	  -Dpybind11_DIR="$$($(PY) -m pybind11 --cmakedir)" -DPython_EXECUTABLE=$(abspath $(PY))
	$(CMAKE) --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ../../$(VENV)/bin/ctest -j2 --timeout 300 --output-on-failure
	$(ASAN_PYTHON_ENV) $(PY) -c 'import _tarquell; f = _tarquell.__file__; print("sanitized module:", f); \
	  assert f.startswith("$(abspath $(ASAN_BUILD))/"), "not the sanitized module"'
	$(ASAN_PYTHON_ENV) $(PY) -m pytest -q $(OTHER_BUILD_TESTS)

# A build for newer processors (FMA, AVX2) must give the same floats, commands and pixels: the
# Python tests (golden images included) and the contraction test run against it.
FMA_BUILD := build/fma
FMA_PYTHON_ENV := PYTHONPATH=$(abspath $(FMA_BUILD))

test-fma: $(VENV)/.requirements
	$(CMAKE) -S . -B $(FMA_BUILD) -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
	  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-march=x86-64-v3 \
	  -DTARQUELL_BUILD_TESTS=ON -DTARQUELL_BUILD_PYTHON=ON \
	  -Dpybind11_DIR="$$($(PY) -m pybind11 --cmakedir)" -DPython_EXECUTABLE=$(abspath $(PY))
	$(CMAKE) --build $(FMA_BUILD) --target _tarquell test_resolve_figure
	$(FMA_BUILD)/test_resolve_figure --gtest_brief=1
	$(FMA_PYTHON_ENV) $(PY) -c 'import _tarquell; f = _tarquell.__file__; print("FMA module:", f); \
	  assert f.startswith("$(abspath $(FMA_BUILD))/"), "not the FMA build"'
	$(FMA_PYTHON_ENV) $(PY) -m pytest -q $(OTHER_BUILD_TESTS)

# libFuzzer needs clang; the core is compiled by clang too, with coverage and ASan/UBSan.
FUZZ_BUILD := build/fuzz
FUZZER := $(FUZZ_BUILD)/pipeline_fuzzer
FUZZ_SECONDS ?= 3600
FUZZ_WORKERS ?= 2
FUZZ_SMOKE_SECONDS ?= 40
FUZZ_FLAGS := -rss_limit_mb=2048 -timeout=10 -max_len=8192 -dict=fuzz/template.dict
FONT_FUZZER := $(FUZZ_BUILD)/font_fuzzer
FONT_SMOKE_SECONDS ?= 20
PNG_FUZZER := $(FUZZ_BUILD)/png_fuzzer
PNG_SMOKE_SECONDS ?= 20
PNG_FUZZ_FLAGS := -rss_limit_mb=2048 -timeout=10 -max_len=65536
PNG_SEEDS := $(FUZZ_BUILD)/png-seeds
TZIF_FUZZER := $(FUZZ_BUILD)/tzif_fuzzer
TZIF_SMOKE_SECONDS ?= 20
TZIF_FUZZ_FLAGS := -rss_limit_mb=2048 -timeout=10 -max_len=16384
FONT_FUZZ_FLAGS := -rss_limit_mb=2048 -timeout=10 -max_len=65536
# Seeds from the installed font packages, TrueType and CFF, cut down (fontTools) to the
# characters the fuzzer lays out: a whole font is mostly glyphs it never reaches, and makes
# every run slow.
FONT_SEEDS := $(FUZZ_BUILD)/font-seeds
FONT_SEED_UNICODES := U+0020-007E,U+00E9,U+00F1,U+20AC,U+2211,U+6F22,U+1F600,U+FFFD

fuzz-build: $(VENV)/.requirements
	fuzz/install_toolchain.sh
	$(CMAKE) -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
	  -DTARQUELL_BUILD_FUZZ=ON -DTARQUELL_BUILD_TESTS=OFF -DTARQUELL_BUILD_PYTHON=OFF
	CCACHE_EXTRAFILES=$(abspath fuzz/ubsan_ignorelist.txt) $(CMAKE) --build $(FUZZ_BUILD) --target pipeline_fuzzer font_fuzzer png_fuzzer tzif_fuzzer

fuzz-font-seeds: $(VENV)/.requirements
	mkdir -p $(FONT_SEEDS) $(FUZZ_BUILD)/font-corpus $(FUZZ_BUILD)/artifacts fuzz/font-regressions
	$(PY) -m fontTools.subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --unicodes=$(FONT_SEED_UNICODES) \
	  --layout-features='*' --output-file=$(FONT_SEEDS)/DejaVuSans.ttf
	$(PY) -m fontTools.subset /usr/share/fonts/truetype/inconsolata/Inconsolata.otf --unicodes=$(FONT_SEED_UNICODES) \
	  --layout-features='*' --output-file=$(FONT_SEEDS)/Inconsolata.otf

# Every regression input and seed runs once (any crash fails), then a bounded run mutates the
# pipeline seeds and one the font seeds; new inputs go to $(FUZZ_BUILD)/corpus and
# $(FUZZ_BUILD)/font-corpus, never into the repository.
FONT_SMOKE_RUN = $(FONT_FUZZER) $(FONT_FUZZ_FLAGS) -max_total_time=$(FONT_SMOKE_SECONDS) -print_final_stats=1 \
  -artifact_prefix=$(FUZZ_BUILD)/artifacts/ $(FUZZ_BUILD)/font-corpus $(FONT_SEEDS) fuzz/font-regressions

# Crops of the example figures: the PNG encoder's fuzzing starts from real plot rows.
fuzz-png-seeds: $(VENV)/.requirements
	$(PY) fuzz/make_png_seeds.py $(PNG_SEEDS)

# A bounded run of the PNG round trip (encode, zlib inflate, compare), from the figure crops.
fuzz-smoke-png: fuzz-build fuzz-png-seeds
	mkdir -p $(FUZZ_BUILD)/png-corpus $(FUZZ_BUILD)/artifacts
	$(PNG_FUZZER) $(PNG_FUZZ_FLAGS) -max_total_time=$(PNG_SMOKE_SECONDS) -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_BUILD)/artifacts/ $(FUZZ_BUILD)/png-corpus $(PNG_SEEDS)

fuzz-smoke: fuzz-build fuzz-font-seeds fuzz-png-seeds
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/artifacts fuzz/regressions $(FUZZ_BUILD)/png-corpus
	$(FUZZER) $(FUZZ_FLAGS) -runs=0 -artifact_prefix=$(FUZZ_BUILD)/artifacts/ fuzz/regressions fuzz/corpus
	$(FONT_FUZZER) $(FONT_FUZZ_FLAGS) -runs=0 -artifact_prefix=$(FUZZ_BUILD)/artifacts/ fuzz/font-regressions $(FONT_SEEDS)
	$(FUZZER) $(FUZZ_FLAGS) -max_total_time=$(FUZZ_SMOKE_SECONDS) -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_BUILD)/artifacts/ $(FUZZ_BUILD)/corpus fuzz/corpus fuzz/regressions
	$(FONT_SMOKE_RUN)
	$(PNG_FUZZER) $(PNG_FUZZ_FLAGS) -max_total_time=$(PNG_SMOKE_SECONDS) -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_BUILD)/artifacts/ $(FUZZ_BUILD)/png-corpus $(PNG_SEEDS)
	mkdir -p $(FUZZ_BUILD)/tzif-corpus
	$(TZIF_FUZZER) $(TZIF_FUZZ_FLAGS) -max_total_time=$(TZIF_SMOKE_SECONDS) -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_BUILD)/artifacts/ $(FUZZ_BUILD)/tzif-corpus fuzz/tzif-seeds

fuzz-smoke-fonts: fuzz-build fuzz-font-seeds
	$(FONT_SMOKE_RUN)

# Keeps going past crashes, time-outs and out-of-memory inputs; they are left in
# $(FUZZ_BUILD)/artifacts and make the target fail at the end.
fuzz: fuzz-build
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/artifacts fuzz/regressions
	$(FUZZER) $(FUZZ_FLAGS) -max_total_time=$(FUZZ_SECONDS) -fork=$(FUZZ_WORKERS) \
	  -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_BUILD)/artifacts/ $(FUZZ_BUILD)/corpus fuzz/corpus fuzz/regressions
	@if ls $(FUZZ_BUILD)/artifacts | grep -q .; then \
	  echo "findings in $(FUZZ_BUILD)/artifacts:"; ls $(FUZZ_BUILD)/artifacts; exit 1; fi

fuzz-fonts: fuzz-build fuzz-font-seeds
	$(FONT_FUZZER) $(FONT_FUZZ_FLAGS) -max_total_time=$(FUZZ_SECONDS) -fork=$(FUZZ_WORKERS) \
	  -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_BUILD)/artifacts/ $(FUZZ_BUILD)/font-corpus $(FONT_SEEDS) fuzz/font-regressions
	@if ls $(FUZZ_BUILD)/artifacts | grep -q .; then \
	  echo "findings in $(FUZZ_BUILD)/artifacts:"; ls $(FUZZ_BUILD)/artifacts; exit 1; fi

clean:
	rm -rf build out $(DIST)
