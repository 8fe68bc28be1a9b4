#!/usr/bin/env bash
# Builds Zavrex twice - a normal build and one with AddressSanitizer and
# UndefinedBehaviorSanitizer - and runs every test in both, against catalogue files and a
# private PostgreSQL server started for the run; then builds the fuzz targets with clang
# and runs each briefly.
# Installs the Debian packages it needs first when they are missing (run as root).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES="cmake ninja-build g++ qt6-base-dev qt6-svg-dev libqt6sql6-sqlite qt6-translations-l10n fonts-dejavu-core xvfb xauth libgtest-dev libgmock-dev libbenchmark-dev mdbtools-dev pkg-config desktop-file-utils poppler-utils libproj-dev proj-data clang libclang-rt-14-dev sqlite3 postgresql libqt6sql6-psql"
packages_missing() {
    ! dpkg-query -W $PACKAGES >/dev/null 2>&1 ||
        dpkg-query -W -f='${db:Status-Status}\n' $PACKAGES | grep -qvx installed
}
if packages_missing; then
    echo "== installing packages"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $PACKAGES
fi

JOBS=$(nproc)

# The tests' PostgreSQL server: a cluster of its own in a temporary folder, on a socket
# there only, stopped however the run ends.
PGDIR=$(mktemp -d)
trap 'tests/server/postgresql.sh stop "$PGDIR"; rm -rf "$PGDIR"' EXIT
echo "== PostgreSQL test server"
ZAVREX_TEST_POSTGRESQL=$(tests/server/postgresql.sh start "$PGDIR")
export ZAVREX_TEST_POSTGRESQL
echo "$ZAVREX_TEST_POSTGRESQL"

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAVREX_WERROR=ON
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DZAVREX_SANITIZE=ON -DZAVREX_BENCHMARKS=OFF -DZAVREX_WERROR=ON
cmake --build build-asan -j "$JOBS"
ctest --test-dir build-asan --output-on-failure -j "$JOBS"

echo "== fuzz targets (clang, libFuzzer), about 20 s each"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZAVREX_FUZZ=ON -DZAVREX_BENCHMARKS=OFF
cmake --build build-fuzz -j "$JOBS"
JOBS=$JOBS tests/fuzz/run.sh 20
