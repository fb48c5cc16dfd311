# make run: install what is missing, build, start the window.
# make test: install what is missing, build, run every test.
.PHONY: run test build

build:
	scripts/install-deps
	cmake --preset release
	cmake --build --preset release

run: build
	build/release/prismadel

test: build
	ctest --preset release --output-on-failure
