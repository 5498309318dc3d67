#!/usr/bin/env bash
# Installs clang with its libFuzzer and sanitizer runtimes (Debian packages, as root) when
# clang++ cannot link a libFuzzer target yet.
set -euo pipefail

links_fuzzer() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local dir rc
  dir=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$dir/t.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$dir/t.cpp" -o "$dir/t" >/dev/null 2>&1 && rc=0 || rc=1
  rm -rf "$dir"
  return $rc
}

links_fuzzer && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "clang with libFuzzer is missing: install the Debian packages clang and libclang-rt-<version>-dev (run as root)" >&2
  exit 1
fi
echo "installing clang and its libFuzzer runtime"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang >/dev/null
version=$(clang++ -dumpversion | cut -d. -f1)
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "libclang-rt-${version}-dev" >/dev/null
links_fuzzer || { echo "clang++ still cannot link a libFuzzer target" >&2; exit 1; }
