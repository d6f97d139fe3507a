#!/usr/bin/env bash
# Times domovia-cli check and roundtrip against plain cat and cp of the same warm file,
# and records the peak memory of check. Usage: bench/compare_with_io.sh BUILD_DIR [SIZES...]
set -euo pipefail
build="${1:?build folder}"; shift
sizes=("${@:-1000 10000 100000}")
cli="$build/bin/domovia-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

best() { # best of five wall-clock runs, in seconds
    local bestt=999999
    for _ in 1 2 3 4 5; do
        local s e
        s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N)
        bestt=$(echo "if ($e - $s < $bestt) $e - $s else $bestt" | bc -l)
    done
    printf '%.4f' "$bestt"
}

printf '%-8s %10s %9s %9s %9s %9s %9s %10s %9s\n' objects bytes cat check ratio cp "rt-chk" ratio "peakMB"
for n in ${sizes[*]}; do
    f="$work/p$n.SPG"
    "$cli" generate --objects "$n" --seed 1 "$f" >/dev/null
    cat "$f" >/dev/null
    bytes=$(stat -c %s "$f")
    t_cat=$(best sh -c "cat '$f' > /dev/null")
    t_check=$(best "$cli" check "$f")
    t_cp=$(best cp "$f" "$work/copy.SPG")
    t_rt=$(best "$cli" roundtrip "$f" "$work/out.SPG")
    peak=$( { /usr/bin/time -f '%M' "$cli" check "$f" >/dev/null; } 2>&1 | tail -n1)
    printf '%-8s %10s %9s %9s %9.1f %9s %9.4f %10.1f %9.1f\n' "$n" "$bytes" "$t_cat" "$t_check" \
        "$(echo "$t_check / $t_cat" | bc -l)" "$t_cp" "$(echo "$t_rt - $t_check" | bc -l)" \
        "$(echo "($t_rt - $t_check) / $t_cp" | bc -l)" "$(echo "$peak / 1024" | bc -l)"
done
