# make run: install what is missing, build, start the window.
# make test: install what is missing, build with warnings as errors, build the page, run
# every test, then all of them again under the sanitizers.
# make gallery: build, then render the pictures of the README and the guide into docs.
# make web: install what is missing, build the page into build/web.
# make serve-web: build the page, serve it on 127.0.0.1 (port 8000 unless PORT says otherwise).
.PHONY: run test build deps gallery web serve-web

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
