# make run: install what is missing, build, start the window.
# make test: install what is missing, build with warnings as errors, build the page, run
# every test, then all of them again under the sanitizers.
# make gallery: build, then render the pictures of the README and the guide into docs.
# make web: install what is missing, build the page into build/web.
# make serve-web: build the page, serve it on 127.0.0.1 (port 8000 unless PORT says otherwise).
# make test-platforms: install what the other platforms need (adding arm64 to dpkg's
# architectures), cross-build the core for arm64 and run its tests under qemu, then build
# the test preset with clang and run the tests that need no display; each run names the
# vector targets it compared.
.PHONY: run test build deps gallery web serve-web test-platforms

deps:
	scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release

run: build
	build/release/prismadel

# The test builds have their own directories (build/test, build/asan), so alternating
# with make run rebuilds nothing; only they treat warnings as errors.
test: deps web
	cmake --preset test
	cmake --build --preset test
	ctest --preset test --output-on-failure
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan --output-on-failure

gallery: build
	scripts/make-gallery build/release/prismadel-snapshot docs/gallery docs/window.png docs/guide

# Debian's emcc finds its JavaScript modules only through NODE_PATH (the presets set it).
web: deps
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
	scripts/install-deps --platforms
	$(call platform_run,core-arm64)
	$(call platform_run,clang)
