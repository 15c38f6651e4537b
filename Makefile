# SPDX-License-Identifier: Zlib
# The two commands: `make run` plays the game, `make test` runs the whole suite.
# Both install what is missing first (scripts/setup.sh), then configure and build.
JOBS ?= $(shell nproc)

PREFIX ?= /usr/local

.PHONY: run test bench fuzz tsan effects assets setup setup-windows build build-game build-asan windows windows-package install package dist clean

run: build-game
	./build/brisk2d-game

# The sanitizer pass leaves out the cases labelled gl: LeakSanitizer dies inside Mesa's GL threads.
# The Windows pass runs the Windows build's tests under Wine, in a Wine prefix made anew each run.
# Each pass runs whatever the one before gave; the target fails if any failed.
test: build build-asan windows
	@status=0; \
	ctest --test-dir build --output-on-failure -j $(JOBS) || status=1; \
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE gl || status=1; \
	rm -rf build-windows/wine-prefix; \
	ctest --test-dir build-windows --output-on-failure -j $(JOBS) || status=1; \
	exit $$status

# The effect editor on one effect file: every key editable, saved back on Ctrl+S; it follows the file on disk.
# A path with no file yet starts a new effect from a preset, made there by the first Ctrl+S.
FILE ?= data/effects/smash.json
effects: build
	./build/brisk2d-effects $(FILE)

# PLAY_BENCH_BASELINE=path/to/another/brisk2d-game plays that build too, alternating with this one
# (and key_pixel_bench presses its keys too, interleaved with this build's and the plain loop's).
# The Windows build, when there is one (make windows), is played under Wine too.
bench: build
	@for program in build/bench/*_bench; do echo "== $$program"; \
	  if [ "$$program" = build/bench/key_pixel_bench ] && [ -n "$(PLAY_BENCH_BASELINE)" ]; then \
	    $$program build/brisk2d-game $(PLAY_BENCH_BASELINE) || exit 1; else $$program || exit 1; fi; done
	@echo "== bench/play_bench.sh"; bash bench/play_bench.sh build/brisk2d-game $(PLAY_BENCH_BASELINE)
	@if [ -f build-windows/brisk2d.exe ]; then echo "== bench/wine_bench.sh"; \
	  bash bench/wine_bench.sh build-windows/brisk2d.exe; fi

# Each libFuzzer target for FUZZ_SECONDS (clang, in build-fuzz/); not part of `make test`. Fails on
# any finding, whose input then joins the target's seeds (replayed by `make test`).
FUZZ_SECONDS ?= 600
fuzz:
	bash scripts/setup.sh fuzz
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DBRISK_FUZZ=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	bash tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The tests that start threads of ours, under ThreadSanitizer (clang, in build-tsan/).
tsan:
	bash scripts/setup.sh fuzz
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DBRISK_TSAN=ON >/dev/null
	cmake --build build-tsan -j $(JOBS)
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS)

assets:
	bash scripts/setup.sh assets
	bash assets/make_assets.sh

setup:
	bash scripts/setup.sh

# Configured once: later builds re-run CMake by themselves when a CMakeLists.txt changes.
build/CMakeCache.txt: | setup
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The game and what it links, nothing else: what `make run` waits for.
build-game: setup build/CMakeCache.txt
	cmake --build build -j $(JOBS) --target brisk2d-game

build: setup build/CMakeCache.txt
	cmake --build build -j $(JOBS)

setup-windows:
	bash scripts/setup.sh windows

# build-windows/brisk2d.exe and brisk2d-effects.exe, cross-compiled; the libraries they link are
# built from Debian's sources the first time (scripts/windows_deps.sh) and cached outside the tree.
windows: setup-windows
	@deps=$$(bash scripts/windows_deps.sh) && \
	cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DBRISK_WINDOWS_DEPS="$$deps" \
	      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build-windows -j $(JOBS)

# build-windows/brisk2d-<version>-win64.zip and its installer, -setup.exe (NSIS), from that build.
windows-package: windows
	cmake --build build-windows --target windows-package

build-asan/CMakeCache.txt: | setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBRISK_SANITIZE=ON >/dev/null

build-asan: setup build-asan/CMakeCache.txt
	cmake --build build-asan -j $(JOBS)

# The program in PREFIX/games; its data, menu entry, icons, metainfo, manual page and licence under
# PREFIX/share (staged under DESTDIR if set). The program is stripped, as in the package.
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)" --strip

# build/brisk2d_<version>_<arch>.deb, installing under /usr.
package: build
	cd build && cpack -G DEB

# build/brisk2d-<version>.tar.gz: the committed tree at HEAD, which builds and tests on its own.
dist: setup build/CMakeCache.txt
	cmake --build build --target dist

clean:
	rm -rf build build-asan build-fuzz build-tsan build-windows
