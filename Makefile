# make demo   renders the example figures into out/
# make test   builds everything and runs the C++ and Python tests
# make bench  times the engine against a reference plotting library
SHELL := /bin/bash
VENV := .venv
PY := $(VENV)/bin/python
CMAKE := $(VENV)/bin/cmake
SOURCES := $(shell find src bindings -type f 2>/dev/null) CMakeLists.txt pyproject.toml
CPP_TESTS := $(shell find tests/cpp -type f 2>/dev/null)
CPP_BUILD := build/cpp

.PHONY: all demo test test-cpp test-python bench clean
all: test

$(VENV)/.requirements: tools/requirements-dev.txt tools/bootstrap.sh
	tools/bootstrap.sh

# The module is rebuilt and reinstalled only when a source changed.
$(VENV)/.module: $(VENV)/.requirements $(SOURCES)
	$(PY) -m pip install -q --disable-pip-version-check --no-build-isolation --no-deps .
	touch $@

$(CPP_BUILD)/build.ninja: $(VENV)/.requirements CMakeLists.txt
	$(CMAKE) -S . -B $(CPP_BUILD) -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
	  -DCMAKE_BUILD_TYPE=Release -DTARQUELL_BUILD_TESTS=ON -DTARQUELL_BUILD_PYTHON=OFF

test-cpp: $(CPP_BUILD)/build.ninja
	$(CMAKE) --build $(CPP_BUILD)
	cd $(CPP_BUILD) && ../../$(VENV)/bin/ctest --output-on-failure

test-python: $(VENV)/.module
	$(PY) -m pytest -q tests/python

test: test-cpp test-python

demo: $(VENV)/.module
	$(PY) examples/render_all.py out

bench: $(VENV)/.module
	$(PY) -m pip install -q --disable-pip-version-check matplotlib
	$(PY) bench/bench.py

clean:
	rm -rf build out
