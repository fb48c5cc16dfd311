# make run: install what is missing, build, start the window.
# make test: install what is missing, build, run every test, then all of them again
# under the sanitizers.
# make gallery: build, then render the README's pictures into docs/gallery.
.PHONY: run test build gallery

build:
	scripts/install-deps
	cmake --preset release
	cmake --build --preset release

run: build
	build/release/prismadel

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build
	ctest --preset release --output-on-failure
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan --output-on-failure

gallery: build
	scripts/make-gallery build/release/prismadel-snapshot docs/gallery
