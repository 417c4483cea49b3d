#!/usr/bin/env bash
# The short form of the year generator and the benchmark, so that neither
# rots: a small year generated, then every benchmark path run once on it, on
# the back end RESTAURANT_TEST_BACKEND names (as every database test). Times
# are not judged here; the command only has to run every path to its end and
# draw its chart.
#   bench_smoke.sh BIN_FOLDER
set -euo pipefail
bin=$1
dir=$(mktemp -d)
name=smoke_year_$$
backend=${RESTAURANT_TEST_BACKEND:-sqlite}
conn=()
if [ "$backend" = postgres ]; then
  conn=(--backend postgres --host "${RESTAURANT_TEST_PGHOST:-127.0.0.1}" --port "${RESTAURANT_TEST_PGPORT:-5432}"
        --user "${RESTAURANT_TEST_PGUSER:-postgres}")
fi
cleanup() {
  rm -rf "$dir"
  if [ "$backend" = postgres ]; then
    psql -q -h "${RESTAURANT_TEST_PGHOST:-127.0.0.1}" -p "${RESTAURANT_TEST_PGPORT:-5432}" \
      -U "${RESTAURANT_TEST_PGUSER:-postgres}" -d postgres -c "drop database if exists $name with (force)" >/dev/null || true
  fi
}
trap cleanup EXIT

if [ "$backend" = postgres ]; then
  "$bin/ledrova-generate" "${conn[@]}" --database "$name" --small --quiet | tee "$dir/generated.txt"
  year=$name
else
  "$bin/ledrova-generate" --sqlite "$dir/year.db" --small --quiet | tee "$dir/generated.txt"
  year=$dir/year.db
fi
"$bin/ledrova-benchmark" "${conn[@]}" --smoke --year small --repeat 1 --year-from "$year" --chart "$dir/chart.png" \
  | tee "$dir/out.txt"

# Every path printed its row, and the chart was drawn.
for path in "start-up to the login window" "table map reload" "opening a table" "adding a line" \
            "large read, forward query" "large read, fetch model" "posting a 100-line bill, cash" \
            "posting a 100-line bill, stored-value card" "posting a 100-line bill, card with password" \
            "tablet download" "tablet upload" "card queries over the year" "settled-bill list printed, the month" \
            "settled-bill list printed, the month, beside its layout alone"; do
  grep -q "^| $path" "$dir/out.txt" || { echo "bench_smoke: no row for $path" >&2; exit 1; }
done
[ -s "$dir/chart.png" ] || { echo "bench_smoke: no chart" >&2; exit 1; }

# The rows name the counts of the year they timed, as the generator wrote it
# (the small year's lines stay under the large read's 500,000).
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
bills=$(grouped "$(sed -n 's/.* \([0-9]*\) bills with .*/\1/p' "$dir/generated.txt")")
lines=$(grouped "$(sed -n 's/.* bills with \([0-9]*\) lines.*/\1/p' "$dir/generated.txt")")
for row in "settled-bill list, the year ($bills bills)" "settled lines scrolled to the end in the grid ($lines lines)" \
           "large read, forward query ($lines lines)" "large read, fetch model ($lines lines)"; do
  grep -qF "| $row |" "$dir/out.txt" || { echo "bench_smoke: no row for $row" >&2; exit 1; }
done
echo "bench_smoke: ok ($backend)"
