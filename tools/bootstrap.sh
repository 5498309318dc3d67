#!/usr/bin/env bash
# Installs what building and testing need, only where it is missing:
# Debian packages (as root), then .venv made with Python 3.12 (or .venv313 with 3.13) and the
# pip requirements.
set -euo pipefail
cd "$(dirname "$0")/.."

debs=(g++ ccache rapidjson-dev libstb-dev libgtest-dev fonts-dejavu-core fonts-inconsolata
      libdeflate-dev librsvg2-bin pngcheck zlib1g-dev libcctz-dev)
# Only the benchmarks need these: an HTTP load generator for bench/bench_serve.py.
bench_debs=(hey)
missing=()
for p in "${debs[@]}" "${bench_debs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing Debian packages: ${missing[*]} (run as root, or install them)" >&2
    exit 1
  fi
  echo "installing Debian packages: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The Python: 3.12 for .venv (the default); `tools/bootstrap.sh 3.13` makes .venv313 for the
# second interpreter the tests run on.
minor=${1:-3.12}
venv=.venv
[ "$minor" = 3.12 ] || venv=.venv${minor/./}

find_python() {
  local c
  for c in "python$minor" "$(command -v pyenv >/dev/null 2>&1 && pyenv root)"/versions/"$minor"*/bin/"python$minor" \
           "/usr/bin/python$minor" "/usr/local/bin/python$minor"; do
    if [ -n "$c" ] && "$c" -c "import sys; assert '%d.%d' % sys.version_info[:2] == '$minor'" >/dev/null 2>&1; then
      command -v "$c" || echo "$c"
      return 0
    fi
  done
  return 1
}

if [ ! -x "$venv/bin/python" ]; then
  py=$(find_python) || {
    cat >&2 <<MSG
tools/bootstrap.sh: the tests run on CPython 3.12 and 3.13, and no python$minor was found
(looked on PATH, in pyenv's versions, /usr/bin and /usr/local/bin). Install one, then run make again:
  Ubuntu 24.04:  apt-get install python$minor python$minor-venv
  Debian:        pyenv install $minor   (https://github.com/pyenv/pyenv), or build it from python.org
MSG
    exit 1
  }
  echo "creating $venv with $py"
  "$py" -m venv "$venv"
fi
req=tools/requirements-dev.txt
if [ ! -f "$venv/.requirements" ] || ! cmp -s "$req" "$venv/.requirements"; then
  "$venv/bin/python" -m pip install -q --disable-pip-version-check -r "$req"
  cp "$req" "$venv/.requirements"
fi
# make compares this stamp with tools/bootstrap.sh too.
touch "$venv/.requirements"
