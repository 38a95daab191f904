#!/bin/sh
# The coverage report of the fuzz corpora (make fuzz-coverage): every fuzz
# target's replay, built with clang's source-based coverage (the coverage
# preset), runs its seeds (fuzz/corpus/<target>/), the inputs that once
# failed (fuzz/crashers/<target>/) and what fuzzing runs kept
# (build/fuzz/corpus/<target>/, when there); llvm-cov then reports the lines,
# functions and branches reached in the system's folders, by file, for all
# targets together and for each alone.
#   fuzz/coverage.sh BUILD-DIR FUZZ-DIR TARGET...
# writes BUILD-DIR/report/all.txt, BUILD-DIR/report/<target>.txt,
# BUILD-DIR/report/folders.txt (lines and functions by folder) and
# BUILD-DIR/report/unreached.txt (the functions of fileaccess/, capture/ and
# pageviewer/ no corpus reaches).
set -e
build=$1
fuzzdir=$2
shift 2
profiles=$build/profiles
report=$build/report
rm -rf "$profiles" "$report"
mkdir -p "$profiles" "$report"
folders="viewer fileaccess capture conversion pageviewer screen hotkey"
ignore='(_test\.cpp|_test_support\.h|test_support\.h|_for_tests\.h)$'
objects=""
for t in "$@"; do
  LLVM_PROFILE_FILE="$profiles/$t-%p.profraw" NX_FUZZ_MORE_INPUTS="$fuzzdir/corpus/$t" \
    "$build/bin/fuzz_${t}_replay" > "$profiles/$t.log" 2>&1 ||
    { echo "fuzz_${t}_replay failed, see $profiles/$t.log" >&2; exit 1; }
  llvm-profdata merge -sparse "$profiles/$t"-*.profraw -o "$profiles/$t.profdata"
  llvm-cov report "$build/bin/fuzz_${t}_replay" -instr-profile="$profiles/$t.profdata" \
    -ignore-filename-regex="$ignore" $folders > "$report/$t.txt"
  objects="$objects -object $build/bin/fuzz_${t}_replay"
  echo "$t: $(tail -1 "$report/$t.txt")"
done
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/all.profdata"
first=$(echo $objects | cut -d' ' -f2)
llvm-cov report $first $objects -instr-profile="$profiles/all.profdata" \
  -ignore-filename-regex="$ignore" $folders > "$report/all.txt"
llvm-cov report $first $objects -instr-profile="$profiles/all.profdata" -show-functions \
  -ignore-filename-regex="$ignore" fileaccess capture pageviewer |
  awk '$1 ~ /\.(cpp|h):?$/ { file = $1 } $2 ~ /^[0-9]+$/ && $3 == $2 { print file, $1 }' \
  > "$report/unreached.txt"
llvm-cov show $first $objects -instr-profile="$profiles/all.profdata" -format=text \
  -show-line-counts-or-regions -ignore-filename-regex="$ignore" fileaccess capture pageviewer \
  > "$report/lines.txt"
# Lines and functions by folder, as the README's table gives them.
awk 'NR > 2 && $1 ~ /\// {
       split($1, path, "/"); f = path[1]
       lines[f] += $8; missed[f] += $9; functions[f] += $5; unreached[f] += $6
     }
     END {
       for (f in lines)
         printf "%-12s lines %.1f%% (%d of %d), functions %d of %d\n", f,
                100 * (lines[f] - missed[f]) / lines[f], lines[f] - missed[f], lines[f],
                functions[f] - unreached[f], functions[f]
     }' "$report/all.txt" | sort > "$report/folders.txt"
cat "$report/folders.txt"
echo "all: $(tail -1 "$report/all.txt")"
echo "report in $report/all.txt; unreached functions of fileaccess/, capture/, pageviewer/: $(wc -l < "$report/unreached.txt")"
