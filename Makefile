# Front door: `make run`, `make test`, `make bench`. Each first installs the Debian packages it lacks.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# What the program needs to build and run: all that `make run` installs.
# libsystemd-dev: sd-bus, to ask the desktop's real-time broker.
# libasound2-dev, libsndfile1-dev: a song played with the steps (ALSA, and its decoder).
RUN_PACKAGES := cmake make g++ qt6-base-dev libgl-dev fonts-liberation pkg-config libftdi1-dev libsystemd-dev \
                libasound2-dev libsndfile1-dev
# What only the tests and the firmware need. qt6-base-private-dev: the window tests send
# close requests as the window system does. dbus-daemon: the tests' private system bus the
# real-time broker is asked on. xvfb: the benches watch the window under a real X server.
# at-spi2-core, python3-pyatspi, dbus-bin, xauth, xdotool: the window is read and driven
# over AT-SPI as a screen reader does, under xvfb-run with a session bus of its own.
# orca, speech-dispatcher: the real screen reader is heard saying what each key did,
# its speech going to speech-dispatcher's dummy module.
TEST_PACKAGES := qt6-base-private-dev libgtest-dev gcc-avr avr-libc simavr libsimavr-dev umockdev libumockdev-dev dbus-daemon xvfb \
                 at-spi2-core python3-pyatspi dbus-bin xauth xdotool orca speech-dispatcher
PACKAGES   := $(RUN_PACKAGES) $(TEST_PACKAGES)
# `make run`, `make install` and `make package` configure a build of the program alone;
# `make build` (and so `make test`) turns everything on again, whatever came first, so
# the tests are never left out unnoticed.
PROGRAM_ONLY := -DRAVELON_TESTS=OFF -DRAVELON_BENCH=OFF -DRAVELON_FIRMWARE=OFF
EVERYTHING   := -DRAVELON_TESTS=ON -DRAVELON_BENCH=ON -DRAVELON_FIRMWARE=ON
# The package's checks validate its desktop entry and metainfo.
PACKAGE_PACKAGES := dpkg-dev desktop-file-utils appstream
PREFIX ?= /usr/local
# Only the Windows tests need the cross compiler and Wine; `make run` does without them.
# Wine without its recommends: no 32-bit half, no sound. fonts-wine draws the title bar's
# buttons (Marlett); nsis makes the installer; rsvg-convert and icotool make the icon;
# Xvfb, xdotool and ImageMagick's import run the window's smoke test and screenshot.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64 wine wine64 fonts-wine nsis icoutils librsvg2-bin zip xvfb xdotool imagemagick
# Songs on Windows: libstb-dev, whose stb_vorbis decodes Ogg Vorbis in the program; under
# Wine, Media Foundation decodes WAV and MP3 through the host's GStreamer and its plugins;
# python3 reads the exe's delay-loaded imports for the imports check.
WINDOWS_PACKAGES += libstb-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good python3

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: windows windows-package all display-check deps deps-run deps-windows deps-package install package package-check run test test-windows bench build build-asan build-tsan build-windows screenshot clean firmware

all: build

# Installs whichever of $(1) are missing, in one apt-get run; $(2) adds apt-get options.
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $(2) $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

deps-run:
	$(call install_missing,$(RUN_PACKAGES))

deps-windows:
	$(call install_missing,$(WINDOWS_PACKAGES),--no-install-recommends)

deps-package:
	$(call install_missing,$(PACKAGE_PACKAGES))

$(BUILD)/CMakeCache.txt: | deps-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(PROGRAM_ONLY)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(EVERYTHING)
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRAVELON_SANITIZE=ON -DRAVELON_BENCH=OFF

build-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# ThreadSanitizer for the Qt-free code, where the output thread meets the window's edits.
$(TSAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRAVELON_TSAN=ON -DRAVELON_QT=OFF

build-tsan: deps $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS)

# Only the program: the tests and benchmarks are built by `make test` and `make bench`.
# Without a display the window cannot open: said first, before minutes of building, which
# goes on all the same (the program is then ready for `--list-ports` or a later session).
run: display-check deps-run $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target ravelon
	./$(BUILD)/ravelon

display-check:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): Ravelon will be built, but its window cannot open here."; \
	  echo "          Start ./$(BUILD)/ravelon from a desktop session then, or try ./$(BUILD)/ravelon --list-ports."; \
	fi

# The program, its desktop entry, icon, metainfo and examples, under PREFIX.
install: deps-run $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target ravelon
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same, with its dependencies worked out from the binary. Only
# the program is built (CPack's own build step builds nothing more: see CMakeLists.txt).
package: deps-run deps-package $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target ravelon
	@echo "Packaging..."
	cd $(BUILD) && cpack -G DEB

package-check: package
	tests/packaging/check-package.sh $(BUILD)

# The Qt-free code and its tests built for Windows (7 and later) with MinGW-w64, and run
# under Wine. GoogleTest for Windows is built from the sources libgtest-dev ships.
WINDOWS_BUILD     ?= build-windows
WINDOWS_TOOLCHAIN := $(CURDIR)/cmake/MinGW-w64.cmake
WINDOWS_GTEST     := $(WINDOWS_BUILD)/googletest
WINE_PREFIX       := $(WINDOWS_BUILD)/wine-prefix

$(WINDOWS_GTEST)/.installed: | deps deps-windows
	cmake -S /usr/src/googletest -B $(WINDOWS_BUILD)/googletest-build -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX=$(CURDIR)/$(WINDOWS_GTEST)
	cmake --build $(WINDOWS_BUILD)/googletest-build -j $(JOBS) --target install
	touch $@

$(WINDOWS_BUILD)/CMakeCache.txt: | $(WINDOWS_GTEST)/.installed
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	  -DRAVELON_QT=OFF -DCMAKE_PREFIX_PATH=$(CURDIR)/$(WINDOWS_GTEST)

build-windows: deps-windows $(WINDOWS_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The Windows program alone: one static ravelon.exe that needs only the system's DLLs.
windows: deps-windows $(WINDOWS_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target ravelon
	@echo "$(WINDOWS_BUILD)/win32/ravelon.exe"

# The downloads: a portable zip and an installer, in $(WINDOWS_BUILD)/.
windows-package: windows
	scripts/windows-package $(WINDOWS_BUILD)

# Wine is started before ctest and stopped after it by scripts/wine-session.
RUN_WINDOWS_TESTS = scripts/wine-session $(WINE_PREFIX) ctest --test-dir $(WINDOWS_BUILD) --output-on-failure

# The window on a real (virtual) X screen, in a prefix of its own that draws on X.
RUN_WINDOWS_SMOKE = scripts/wine-window-smoke $(WINDOWS_BUILD)/wine-prefix-x11 $(WINDOWS_BUILD)/win32/ravelon.exe
# The installer, silently, in the tests' prefix.
WINDOWS_VERSION := $(shell sed -n 's/^project.Ravelon VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
RUN_WINDOWS_INSTALLER = scripts/windows-package $(WINDOWS_BUILD) && scripts/wine-session $(WINE_PREFIX) \
  tests/packaging/check-windows-installer.sh $(WINDOWS_BUILD)/ravelon-$(WINDOWS_VERSION)-windows-x64-setup.exe $(WINDOWS_VERSION)

test-windows: build-windows
	$(RUN_WINDOWS_TESTS)
	$(RUN_WINDOWS_SMOKE)
	$(RUN_WINDOWS_INSTALLER)

test: build build-asan build-tsan build-windows package-check
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure
	$(RUN_WINDOWS_TESTS)
	$(RUN_WINDOWS_SMOKE)
	$(RUN_WINDOWS_INSTALLER)

# `make bench BENCHES=wine-timer` runs only the benches named. The Wine timer bench needs
# Wine and the Windows build, which `make test` brings; where they are missing it says so,
# and every other figure comes as always.
WINE    := /usr/lib/wine/wine64
BENCHES ?=

bench: build
	@if [ ! -x $(WINE) ] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then \
	  export RAVELON_WINE_SKIPPED="Wine or MinGW-w64 is not installed (make test installs both)"; \
	elif ! { mkdir -p $(WINDOWS_BUILD) && $(MAKE) --no-print-directory build-windows >$(WINDOWS_BUILD)/build.log 2>&1; }; then \
	  export RAVELON_WINE_SKIPPED="the Windows build failed (see $(WINDOWS_BUILD)/build.log)"; \
	else \
	  export RAVELON_WINE_TIMER_LOOP="$(CURDIR)/scripts/wine-session $(CURDIR)/$(WINE_PREFIX) $(WINE) $(CURDIR)/$(WINDOWS_BUILD)/bench/waitable_timer_loop.exe"; \
	fi; \
	QT_QPA_PLATFORM=offscreen ./$(BUILD)/bench/ravelon_bench $(BENCHES)
	@case " $(BENCHES) " in "  "|*" windows-window "*) \
	  if [ -f $(WINDOWS_BUILD)/win32/ravelon.exe ] && [ -f $(WINDOWS_BUILD)/bench/window_startup.exe ]; then \
	    echo "ravelon.exe: $$(stat -c %s $(WINDOWS_BUILD)/win32/ravelon.exe) bytes (static, stripped)"; \
	    scripts/wine-session $(WINE_PREFIX) $(WINE) $(CURDIR)/$(WINDOWS_BUILD)/bench/window_startup.exe \
	      $(CURDIR)/$(WINDOWS_BUILD)/win32/ravelon.exe $(CURDIR)/$(WINDOWS_BUILD)/bench/bare_window.exe \
	      $(CURDIR)/$(WINDOWS_BUILD)/bench/label_button_window.exe 7; \
	  else echo "window start-up under Wine: skipped, no Windows build"; fi ;; esac
	@case " $(BENCHES) " in "  "|*" window-cpu "*) \
	  echo "== window-cpu, under a real X server (Xvfb)"; \
	  xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb ./$(BUILD)/bench/ravelon_bench window-cpu | grep -v '^== ' ;; esac
	@case " $(BENCHES) " in "  "|*" ftdi "*) umockdev-wrapper ./$(BUILD)/bench/ravelon_ftdi_bench ;; esac
	@case " $(BENCHES) " in "  "|*" music "*) echo "== music"; \
	  if [ -f $(WINDOWS_BUILD)/bench/song_decode_bench.exe ]; then \
	    export RAVELON_WINE_SONG_BENCH="$(CURDIR)/scripts/wine-session $(CURDIR)/$(WINE_PREFIX) $(WINE) $(CURDIR)/$(WINDOWS_BUILD)/bench/song_decode_bench.exe"; \
	  else export RAVELON_WINE_SKIPPED="no Windows build (make bench makes one where Wine and MinGW-w64 are installed)"; fi; \
	  ./$(BUILD)/bench/ravelon_music_bench; \
	  if [ -f $(WINDOWS_BUILD)/bench/music_bench.exe ]; then \
	    echo "Windows rows: WASAPI through Wine's ALSA driver to the same card, one process for each clock error:"; \
	    scripts/wine-session $(WINE_PREFIX) bash -c 'for ppm in 0 -5000 5000; do \
	      ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$(CURDIR)/$(WINDOWS_BUILD)/bench/song-cards/music/card.conf \
	      $(WINE) $(CURDIR)/$(WINDOWS_BUILD)/bench/music_bench.exe $$ppm 2>&1 | grep -v "^ALSA lib"; done'; \
	  else echo "music under Wine: skipped, no Windows build"; fi ;; esac

# The serial board's firmware: $(BUILD)/firmware/lights.hex, to flash with avrdude (see README).
firmware: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DRAVELON_FIRMWARE=ON
	cmake --build $(BUILD) --target firmware
	@echo "$(BUILD)/firmware/lights.hex"

screenshot: build
	scripts/screenshot.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(WINDOWS_BUILD)
