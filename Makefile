# make run: install what is missing, build, start the window.
# make test: install what is missing, build, run every test, then all of them again
# under the sanitizers.
# make gallery: build, then render the README's pictures into docs/gallery.
# make web: install what is missing, build the page into build/web.
# make serve-web: build the page, serve it on 127.0.0.1 (port 8000 unless PORT says otherwise).
.PHONY: run test build gallery web serve-web

build:
	scripts/install-deps
	cmake --preset release
	cmake --build --preset release

run: build
	build/release/prismadel

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build web
	ctest --preset release --output-on-failure
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan --output-on-failure

gallery: build
	scripts/make-gallery build/release/prismadel-snapshot docs/gallery

# Debian's emcc finds its JavaScript modules only through NODE_PATH (the presets set it).
web:
	scripts/install-deps
	emcmake cmake --preset web
	cmake --build --preset web

serve-web: web
	scripts/serve-web
