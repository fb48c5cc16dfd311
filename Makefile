# Each command installs what is missing of what it needs alone (scripts/install-deps).
# make run: build the window and the snapshot tool (no tests or benchmarks), start the window.
# make test: build with warnings as errors, build the page, run every test, then all of
# them again under the sanitizers.
# make gallery: build, then render the pictures of the README and the guide into docs.
# make web: build the page into build/web.
# make serve-web: build the page, serve it on 127.0.0.1 (port 8000 unless PORT says otherwise).
# make test-platforms: install what the other platforms need (adding arm64 to dpkg's
# architectures), cross-build the core for arm64 and run its tests under qemu, then build
# the test preset with clang and run the tests that need no display; each run names the
# vector targets it compared.
.PHONY: run test build gallery web serve-web test-platforms

build:
	scripts/install-deps run
	cmake --preset release
	cmake --build --preset release

run: build
	build/release/prismadel

# The test builds have their own directories (build/test, build/asan), so alternating
# with make run rebuilds nothing; only they treat warnings as errors.
test: web
	scripts/install-deps test
	cmake --preset test
	cmake --build --preset test
	ctest --preset test --output-on-failure
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan --output-on-failure

gallery: build
	scripts/install-deps gallery
	scripts/make-gallery build/release/prismadel-snapshot docs/gallery docs/window.png docs/guide

# Debian's emcc finds its JavaScript modules only through NODE_PATH (the presets set it).
web:
	scripts/install-deps web
	emcmake cmake --preset web
	cmake --build --preset web

serve-web: web
	scripts/serve-web

# Configures, builds and tests one preset, then names the vector targets that its tests
# compared: ctest keeps what passing tests print in its log only.
define platform_run
	cmake --preset $(1)
	cmake --build --preset $(1)
	ctest --preset $(1)
	@grep -h '^vector targets: ' build/$(1)/Testing/Temporary/LastTest.log | sort -u | \
		sed 's/^/$(1): /' | grep .
endef

test-platforms:
	scripts/install-deps platforms
	$(call platform_run,core-arm64)
	$(call platform_run,clang)
