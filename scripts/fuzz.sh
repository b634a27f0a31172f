#!/usr/bin/env bash
# Builds the fuzz targets (the spreadsheet reader for .xlsx and CSV, the
# settings-file parser) with clang, libFuzzer and the address and undefined
# behaviour sanitizers in ./build-fuzz, and runs each for a bounded time on
# a seed corpus made from tests/fixtures. Not part of ./test.
#
#   scripts/fuzz.sh            every target, 60 s each
#   FUZZ_SECONDS=300 scripts/fuzz.sh fuzz_xlsx
#
# Needs clang and libclang-rt-14-dev (libFuzzer); as root it installs them
# (they are needed only here, so scripts/install-deps.sh leaves them out).
# A crash leaves its input as build-fuzz/findings/<target>/crash-* and
# fails the script; replay it with build-fuzz/fuzz/<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${FUZZ_SECONDS:-60}
BUILD_DIR=${VANDREL_FUZZ_BUILD_DIR:-build-fuzz}
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(fuzz_xlsx fuzz_csv fuzz_ini)

FUZZ_PACKAGES=(clang libclang-rt-14-dev)
missing=()
for p in "${FUZZ_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The fuzz targets need these packages. Run as root:" >&2
    echo "  apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
scripts/install-deps.sh

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANDREL_FUZZ=ON
fi
cmake --build "$BUILD_DIR" -j"${VANDREL_JOBS:-2}" --target "${TARGETS[@]}"

# Seeds: the fixtures as they are, and the XML parts of each workbook joined
# by NUL bytes (sheet, shared strings, styles, workbook), the form in which
# fuzz_xlsx stores them in a zip of its own.
CORPUS="$BUILD_DIR/corpus"
rm -rf "$CORPUS"
mkdir -p "$CORPUS/fuzz_xlsx" "$CORPUS/fuzz_csv" "$CORPUS/fuzz_ini"
cp tests/fixtures/spreadsheet/*.xlsx "$CORPUS/fuzz_xlsx/"
cp tests/fixtures/spreadsheet/*.csv "$CORPUS/fuzz_csv/"
cp tests/fixtures/ini/* "$CORPUS/fuzz_ini/"
python3 - "$CORPUS/fuzz_xlsx" tests/fixtures/spreadsheet/*.xlsx <<'PY' || echo "fuzz: no python3, xlsx seeds are the workbooks only" >&2
import sys, zipfile, os
out = sys.argv[1]
for path in sys.argv[2:]:
    try:
        z = zipfile.ZipFile(path)
        parts = []
        for name in ("xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml"):
            try:
                parts.append(z.read(name)[:8192])
            except Exception:
                parts.append(b"")
        open(os.path.join(out, os.path.basename(path) + ".parts"), "wb").write(b"\0".join(parts))
    except Exception:
        pass
PY
printf '[Self_Set]\r\nLogname=0001|x\r\n\0Self_Set\0Logname\0ADMIN\r\n[Database]' >"$CORPUS/fuzz_ini/setvalue-seed"

status=0
for t in "${TARGETS[@]}"; do
  mkdir -p "$BUILD_DIR/findings/$t"
  echo "=== $t for ${SECONDS_EACH} s ==="
  if ! "$BUILD_DIR/fuzz/$t" "$CORPUS/$t" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2048 \
      -max_len=65536 -artifact_prefix="$BUILD_DIR/findings/$t/" -print_final_stats=1 2>"$BUILD_DIR/findings/$t.log"; then
    echo "$t: FAILED, see $BUILD_DIR/findings/$t.log and the crash-* file beside it" >&2
    tail -40 "$BUILD_DIR/findings/$t.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$BUILD_DIR/findings/$t.log" || true
  fi
done
exit $status
