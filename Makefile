# The two commands:  make run   (build and play)   and   make check   (build and test).
# Both install any missing Debian packages first.
ROOT     := $(CURDIR)
BUILD    := $(ROOT)/build
CHECK    := $(ROOT)/build/check
FUZZ     := $(ROOT)/build/fuzz
SECONDS  ?= 60
JOBS     ?= $(shell nproc)

.PHONY: all deps build run check bench clean fuzz fuzz-run install uninstall package

all: build

deps:
	@bash scripts/install-deps

$(BUILD)/build.ninja: | deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLO_TESTS=OFF -DQUILLO_WERROR=ON

build: deps $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@cd $(BUILD)/game && ../quillo

$(CHECK)/build.ninja: | deps
	@cmake -S . -B $(CHECK) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLO_SANITIZE=ON \
	  -DQUILLO_TESTS=ON -DQUILLO_WERROR=ON -DQUILLO_ASSETS=OFF -DQUILLO_BENCH=OFF -DQUILLO_RELEASE_DIR=$(BUILD)

# The fuzz targets: clang with libFuzzer and both sanitizers, seeds from the release build.
$(FUZZ)/build.ninja: | deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLO_FUZZ=ON \
	  -DQUILLO_SANITIZE=ON -DQUILLO_TESTS=OFF -DQUILLO_ASSETS=OFF -DQUILLO_BENCH=OFF -DQUILLO_RELEASE_DIR=$(BUILD)

fuzz: build $(FUZZ)/build.ninja
	@cmake --build $(FUZZ) -j $(JOBS) --target fuzzers

fuzz-run: fuzz
	@bash fuzz/run.sh $(FUZZ) $(SECONDS)

check: build fuzz $(CHECK)/build.ninja
	@cmake --build $(CHECK) -j $(JOBS)
	@cd $(CHECK) && ctest --output-on-failure -j $(JOBS)

bench: build
	@cd $(BUILD)/game && for b in ../bench/bench_*; do echo "== $$b"; $$b; done

# make install PREFIX=/usr/local (DESTDIR works as usual); make uninstall removes
# what the last install wrote; make package builds the .deb files in build/packages.
PREFIX   ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	@test -f $(BUILD)/install_manifest.txt && xargs -r -d '\n' rm -f -- < $(BUILD)/install_manifest.txt

package: build
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
