#!/usr/bin/env bash
# Downloads 1 GiB from the local HTTPS host with the program's download code and
# with curl, alternating, and reports throughput; then the program's peak memory
# above idle for 100 MiB and 1 GiB.
set -euo pipefail
build="$1"
pasta="$(mktemp -d -t tavolune-bench.XXXXXX)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$pasta"' EXIT

iniciar_host() { # size -> sets porta, ca
    "$build/tests/support/tavolune-host" --bench "$1" >"$pasta/host-$1.txt" &
    for _ in $(seq 100); do grep -q '^CA ' "$pasta/host-$1.txt" 2>/dev/null && break; sleep 0.1; done
    porta="$(sed -n 's/^PORTA //p' "$pasta/host-$1.txt")"
    ca="$(sed -n 's/^CA //p' "$pasta/host-$1.txt")"
}

GIB=$((1024 * 1024 * 1024))
MIB100=$((100 * 1024 * 1024))
iniciar_host $GIB; porta_gib=$porta; ca_gib=$ca
iniciar_host $MIB100; porta_100=$porta; ca_100=$ca

nosso_total=0; curl_total=0; pico_gib=0
for rodada in 1 2 3; do
    saida="$("$build/bench/bench_baixar" "https://127.0.0.1:$porta_gib/arquivo" "$pasta/nosso.bin" "$ca_gib")"
    s="$(echo "$saida" | awk '{print $2}')"; pico_gib="$(echo "$saida" | awk '{print $4}')"
    nosso_total="$(echo "$nosso_total + $s" | bc -l)"
    [ "$(stat -c %s "$pasta/nosso.bin")" -eq $GIB ] || { echo "arquivo incompleto" >&2; exit 1; }
    rm -f "$pasta/nosso.bin"
    c="$(curl -s --cacert "$ca_gib" -o "$pasta/curl.bin" -w '%{time_total}' "https://127.0.0.1:$porta_gib/arquivo")"
    curl_total="$(echo "$curl_total + $c" | bc -l)"
    rm -f "$pasta/curl.bin"
    echo "rodada $rodada: programa ${s}s, curl ${c}s"
done
saida="$("$build/bench/bench_baixar" "https://127.0.0.1:$porta_100/arquivo" "$pasta/cem.bin" "$ca_100")"
pico_100="$(echo "$saida" | awk '{print $4}')"

nosso_mibs="$(echo "3 * 1024 / $nosso_total" | bc -l)"
curl_mibs="$(echo "3 * 1024 / $curl_total" | bc -l)"
printf 'download_vazao: %.1f MiB/s (baseline %.1f MiB/s, ratio %.3f, goal ratio >= 0.8)\n' \
    "$nosso_mibs" "$curl_mibs" "$(echo "$nosso_mibs / $curl_mibs" | bc -l)"
printf 'download_memoria_1GiB: %.1f MiB (baseline %.1f MiB, ratio %.3f, goal < 64 MiB above idle)\n' \
    "$(echo "$pico_gib / 1048576" | bc -l)" "$(echo "$pico_100 / 1048576" | bc -l)" "$(echo "$pico_gib / ($pico_100 + 1)" | bc -l)"
printf 'download_memoria_100MiB: %.1f MiB (baseline 0 MiB, ratio 0, goal < 64 MiB above idle)\n' \
    "$(echo "$pico_100 / 1048576" | bc -l)"
