# Front door: `make run`, `make test`, `make bench`. Each first installs the Debian packages it lacks.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES   := cmake make g++ qt6-base-dev libgl-dev libgtest-dev fonts-liberation pkg-config libftdi1-dev \
              gcc-avr avr-libc simavr libsimavr-dev umockdev libumockdev-dev
# The package's checks validate its desktop entry and metainfo.
PACKAGE_PACKAGES := dpkg-dev desktop-file-utils appstream
PREFIX ?= /usr/local
# Only the Windows compile check needs the cross compiler; `make run` does without it.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps deps-windows deps-package install package package-check run test bench build build-asan build-tsan windows-check screenshot clean firmware

all: build

# Installs whichever of $(1) are missing, in one apt-get run.
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

deps-windows:
	$(call install_missing,$(WINDOWS_PACKAGES))

deps-package:
	$(call install_missing,$(PACKAGE_PACKAGES))

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/CMakeCache.txt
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
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target ravelon
	./$(BUILD)/ravelon

# The program, its desktop entry, icon, metainfo and examples, under PREFIX.
install: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target ravelon
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same, with its dependencies worked out from the binary.
package: deps deps-package $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target ravelon
	cd $(BUILD) && cpack -G DEB

package-check: package
	tests/packaging/check-package.sh $(BUILD)

# The Windows side of the non-Qt code has no Linux test of its own; at least it must
# compile, with the project's warnings, for Windows 7 and later. The posix thread model,
# because the output thread needs std::thread and std::mutex.
WINDOWS_SOURCES = core/*.cpp patterns/*.cpp $(filter-out playback/Parport% playback/TimerFd% playback/Termios% playback/Sysfs% playback/Ftdi%,$(wildcard playback/*.cpp))

windows-check: deps-windows
	x86_64-w64-mingw32-g++-posix -std=c++20 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror \
	  -D_WIN32_WINNT=0x0601 -I. -fsyntax-only $(WINDOWS_SOURCES)

test: build build-asan build-tsan windows-check package-check
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure

bench: build
	QT_QPA_PLATFORM=offscreen ./$(BUILD)/bench/ravelon_bench
	umockdev-wrapper ./$(BUILD)/bench/ravelon_ftdi_bench

# The serial board's firmware: $(BUILD)/firmware/lights.hex, to flash with avrdude (see README).
firmware: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target firmware
	@echo "$(BUILD)/firmware/lights.hex"

screenshot: build
	scripts/screenshot.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
