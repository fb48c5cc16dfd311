"""The test scripts, a package so that they share their helpers by plain imports. Run one
from the repository root as a module, as ctest does, for example
`/usr/bin/python3 -m tests.e2e.soak_test --help`."""
