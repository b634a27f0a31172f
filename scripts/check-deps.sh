#!/usr/bin/env bash
# Fails when the build uses a package that a fresh machine would not have:
# every CMake package the configure step found (the <Pkg>_DIR entries of
# CMakeCache.txt with their <Pkg>Config.cmake) and every pkg-config module
# it checked (its .pc file) must belong to a Debian package that
# scripts/install-deps.sh installs, directly or as a dependency
# (recommends do not count: the script installs without them).
#
#   scripts/check-deps.sh                 the list of scripts/install-deps.sh
#   VANDREL_DEPS_LIST="a b c" scripts/check-deps.sh   another list (tests)
#   VANDREL_BUILD_DIR=dir                 the configured build tree (build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VANDREL_BUILD_DIR:-build}
CACHE="$BUILD_DIR/CMakeCache.txt"
if [ ! -f "$CACHE" ]; then
  echo "check-deps: $CACHE not found; configure first (scripts/build.sh)" >&2
  exit 2
fi
if [ -n "${VANDREL_DEPS_LIST:-}" ]; then
  read -r -a LIST <<<"$(echo $VANDREL_DEPS_LIST)"
else
  mapfile -t LIST < <(scripts/install-deps.sh --list)
fi

TMP=$(mktemp -d /tmp/vandrel-deps.XXXXXX)
trap 'rm -rf "$TMP"' EXIT

# The files the configure step used, each with the name the build knows it by.
: >"$TMP/files"
while IFS= read -r line; do
  name=${line%%_DIR:PATH=*}
  dir=${line#*_DIR:PATH=}
  for f in "$dir/${name}Config.cmake" "$dir/$(echo "$name" | tr 'A-Z' 'a-z')-config.cmake"; do
    if [ -f "$f" ]; then
      printf '%s\t%s\n' "$name" "$f" >>"$TMP/files"
      break
    fi
  done
done < <(grep -E '^[A-Za-z0-9_.+-]+_DIR:PATH=/' "$CACHE" || true)
while IFS= read -r line; do
  args=${line#*:INTERNAL=}
  for m in ${args//;/ }; do
    case "$m" in
      REQUIRED|QUIET|IMPORTED_TARGET|GLOBAL|NO_CMAKE_PATH|NO_CMAKE_ENVIRONMENT_PATH) continue ;;
    esac
    m=${m%%[<>=]*}
    if pc=$(pkg-config --path "$m" 2>/dev/null) && [ -n "$pc" ]; then
      printf '%s\t%s\n' "$m (pkg-config)" "$pc" >>"$TMP/files"
    else
      echo "check-deps: pkg-config module $m is not installed" >&2
      exit 1
    fi
  done
done < <(grep -E '^__pkg_config_arguments_[A-Za-z0-9_]+:INTERNAL=' "$CACHE" || true)
if [ ! -s "$TMP/files" ]; then
  echo "check-deps: no CMake or pkg-config packages found in $CACHE" >&2
  exit 2
fi

# Everything the list installs: apt-cache once per run, all packages at once.
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances "${LIST[@]}" >"$TMP/depends" 2>"$TMP/depends.err" || {
  cat "$TMP/depends.err" >&2
  echo "check-deps: apt-cache cannot resolve the install list" >&2
  exit 1
}
# Package lines start in the first column; the providers of a virtual
# package are indented under it. Virtual names come as <name>, and any
# name may carry an architecture (:amd64, :any).
{
  grep -E '^[^ ]' "$TMP/depends" || true
  grep -E '^    [^ ]' "$TMP/depends" || true
  printf '%s\n' "${LIST[@]}"
} | sed -E 's/^ +//; s/^<(.*)>$/\1/; s/:[a-z0-9]+$//' | sort -u >"$TMP/installed"

# The owner of every file, in one dpkg call. A path through a merged /usr
# may be recorded with or without the /usr prefix: those are asked again.
owner_lines() {
  dpkg-query -S "$@" 2>/dev/null | grep -v '^diversion by' || true
}
cut -f2 "$TMP/files" | xargs dpkg-query -S 2>/dev/null | grep -v '^diversion by' >"$TMP/owners" || true
fail=0
while IFS=$'\t' read -r name file; do
  owners=$(grep -F ": $file" "$TMP/owners" | awk -v f="$file" 'substr($0, length($0) - length(f) + 1) == f' || true)
  if [ -z "$owners" ]; then
    real=$(readlink -f "$file")
    case "$real" in /usr/*) alt=${real#/usr} ;; *) alt=/usr$real ;; esac
    owners=$(owner_lines "$real" "$alt")
  fi
  if [ -z "$owners" ]; then
    echo "check-deps: $name ($file) belongs to no Debian package" >&2
    fail=1
    continue
  fi
  ok=0
  pkgs=$(echo "$owners" | sed -E 's/: [^:]*$//' | tr ',' '\n' | sed -E 's/^ +//; s/:[a-z0-9]+$//' | sort -u)
  for p in $pkgs; do
    if grep -qxF "$p" "$TMP/installed"; then ok=1; fi
  done
  if [ $ok -eq 0 ]; then
    echo "check-deps: $name ($file) comes from $(echo $pkgs), which scripts/install-deps.sh does not install (nor anything it depends on)" >&2
    fail=1
  fi
done <"$TMP/files"
if [ $fail -ne 0 ]; then
  echo "check-deps: add the package(s) above to scripts/install-deps.sh" >&2
  exit 1
fi
echo "check-deps: the $(wc -l <"$TMP/files") packages the build uses are all installed by scripts/install-deps.sh"
