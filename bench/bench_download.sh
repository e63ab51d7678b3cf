#!/usr/bin/env bash
# Downloads 1 GiB from the local HTTPS host with the program's download code
# (bench_baixar, a process of its own) and with curl, alternating, both timed
# as whole processes, wall clock and CPU (user and system, all of the
# process), and both writing to the real disk in the benchmark's
# folder: curl followed by `sync -d` on its file, the durability the
# program's commit gives; medians of the rounds, min-max printed. Then the
# program's peak memory above idle for 100 MiB and 1 GiB, and the same
# comparison from a server that is not ours (openssl s_server -WWW).
set -euo pipefail
build="$(cd "$1" && pwd)"
mkdir -p "$build/bench"
pasta="$(mktemp -d "$build/bench/download.XXXXXX")"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$pasta"' EXIT

iniciar_host() { # size -> sets porta, ca
    "$build/tests/support/tavolune-host" --bench "$1" >"$pasta/host-$1.txt" &
    for _ in $(seq 100); do grep -q '^CA ' "$pasta/host-$1.txt" 2>/dev/null && break; sleep 0.1; done
    porta="$(sed -n 's/^PORTA //p' "$pasta/host-$1.txt")"
    ca="$(sed -n 's/^CA //p' "$pasta/host-$1.txt")"
}

agora() { date +%s.%N; }

# Median, min and max of the numbers on stdin: "<median> <min> <max>".
resumo() {
    sort -g | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR]}'
}

GIB=$((1024 * 1024 * 1024))
MIB100=$((100 * 1024 * 1024))
iniciar_host $GIB; porta_gib=$porta; ca_gib=$ca
iniciar_host $MIB100; porta_100=$porta; ca_100=$ca
url="https://127.0.0.1:$porta_gib/arquivo"

# One untimed download each first: the host, the disk and the caches settle.
"$build/bench/bench_baixar" "$url" "$pasta/nosso.bin" "$ca_gib" >/dev/null
rm -f "$pasta/nosso.bin"
curl -s --fail --cacert "$ca_gib" -o "$pasta/curl.bin" "$url"
sync -d "$pasta/curl.bin"
rm -f "$pasta/curl.bin"

rodadas=7
: >"$pasta/nosso.txt"; : >"$pasta/curl_sync.txt"; : >"$pasta/curl.txt"; : >"$pasta/nosso_cpu.txt"; : >"$pasta/curl_cpu.txt"
for rodada in $(seq $rodadas); do
    t0="$(agora)"
    cpu_nosso="$( { TIMEFORMAT='%U %S'; time "$build/bench/bench_baixar" "$url" "$pasta/nosso.bin" "$ca_gib" >"$pasta/saida.txt"; } 2>&1 )"
    t1="$(agora)"
    [ "$(stat -c %s "$pasta/nosso.bin")" -eq $GIB ] || { echo "arquivo incompleto" >&2; exit 1; }
    rm -f "$pasta/nosso.bin"
    pico_gib="$(awk '{print $4}' "$pasta/saida.txt")"
    echo "$cpu_nosso" | awk '{printf "%.3f\n", $1 + $2}' >>"$pasta/nosso_cpu.txt"

    t2="$(agora)"
    cpu_curl="$( { TIMEFORMAT='%U %S'; time curl -s --fail --cacert "$ca_gib" -o "$pasta/curl.bin" "$url" >/dev/null; } 2>&1 )"
    t3="$(agora)"
    sync -d "$pasta/curl.bin"
    t4="$(agora)"
    [ "$(stat -c %s "$pasta/curl.bin")" -eq $GIB ] || { echo "arquivo incompleto (curl)" >&2; exit 1; }
    rm -f "$pasta/curl.bin"
    echo "$cpu_curl" | awk '{printf "%.3f\n", $1 + $2}' >>"$pasta/curl_cpu.txt"

    echo "$t1 - $t0" | bc -l >>"$pasta/nosso.txt"
    echo "$t4 - $t2" | bc -l >>"$pasta/curl_sync.txt"
    echo "$t3 - $t2" | bc -l >>"$pasta/curl.txt"
    printf 'rodada %d: programa %.3fs, curl + sync -d %.3fs (curl %.3fs)\n' "$rodada" \
        "$(tail -1 "$pasta/nosso.txt")" "$(tail -1 "$pasta/curl_sync.txt")" "$(tail -1 "$pasta/curl.txt")"
done
read -r nosso nosso_min nosso_max < <(resumo <"$pasta/nosso.txt")
read -r base base_min base_max < <(resumo <"$pasta/curl_sync.txt")
read -r curl curl_min curl_max < <(resumo <"$pasta/curl.txt")
read -r nosso_cpu _ _ < <(resumo <"$pasta/nosso_cpu.txt")
read -r curl_cpu _ _ < <(resumo <"$pasta/curl_cpu.txt")
printf '  program, whole process: median %.3f s (min %.3f, max %.3f, %d runs)\n' "$nosso" "$nosso_min" "$nosso_max" $rodadas
printf '  curl -o FILE then sync -d FILE: median %.3f s (min %.3f, max %.3f, %d runs)\n' "$base" "$base_min" "$base_max" $rodadas
printf '  curl -o FILE alone: median %.3f s (min %.3f, max %.3f, %d runs); program beside it: ratio %.3f\n' \
    "$curl" "$curl_min" "$curl_max" $rodadas "$(echo "$curl / $nosso" | bc -l)"

saida="$("$build/bench/bench_baixar" "https://127.0.0.1:$porta_100/arquivo" "$pasta/cem.bin" "$ca_100")"
pico_100="$(echo "$saida" | awk '{print $4}')"
rm -f "$pasta/cem.bin"

# A server that is not ours: its own certificate, a file on disk, HTTP/1.0
# without a length (the body ends with the server's close_notify).
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
    -keyout "$pasta/chave.pem" -out "$pasta/cert.pem" 2>/dev/null
mkdir "$pasta/www"
head -c $GIB /dev/urandom >"$pasta/www/arquivo.bin"
(cd "$pasta/www" && exec openssl s_server -WWW -accept 127.0.0.1:0 -cert "$pasta/cert.pem" -key "$pasta/chave.pem") >"$pasta/s_server.txt" 2>&1 &
for _ in $(seq 100); do grep -q '^ACCEPT ' "$pasta/s_server.txt" 2>/dev/null && break; sleep 0.1; done
porta_s="$(sed -n 's/^ACCEPT .*://p' "$pasta/s_server.txt")"
: >"$pasta/s_nosso.txt"; : >"$pasta/s_curl.txt"
for rodada in $(seq 5); do
    t0="$(agora)"
    "$build/bench/bench_baixar" "https://127.0.0.1:$porta_s/arquivo.bin" "$pasta/nosso.bin" "$pasta/cert.pem" >/dev/null
    t1="$(agora)"
    cmp -s "$pasta/nosso.bin" "$pasta/www/arquivo.bin" || { echo "arquivo diferente do servido por s_server" >&2; exit 1; }
    rm -f "$pasta/nosso.bin"
    t2="$(agora)"
    curl -s --fail --cacert "$pasta/cert.pem" -o "$pasta/curl.bin" "https://127.0.0.1:$porta_s/arquivo.bin"
    sync -d "$pasta/curl.bin"
    t3="$(agora)"
    rm -f "$pasta/curl.bin"
    echo "$t1 - $t0" | bc -l >>"$pasta/s_nosso.txt"
    echo "$t3 - $t2" | bc -l >>"$pasta/s_curl.txt"
done
read -r s_nosso s_nosso_min s_nosso_max < <(resumo <"$pasta/s_nosso.txt")
read -r s_curl s_curl_min s_curl_max < <(resumo <"$pasta/s_curl.txt")
printf '  s_server, program: median %.3f s (min %.3f, max %.3f, 5 runs); curl + sync -d: median %.3f s (min %.3f, max %.3f)\n' \
    "$s_nosso" "$s_nosso_min" "$s_nosso_max" "$s_curl" "$s_curl_min" "$s_curl_max"

printf 'download_vazao: %.1f MiB/s (baseline %.1f MiB/s, ratio %.3f, goal ratio >= 0.95)\n' \
    "$(echo "1024 / $nosso" | bc -l)" "$(echo "1024 / $base" | bc -l)" "$(echo "$base / $nosso" | bc -l)"
printf 'download_cpu: %.3f s/GiB (baseline %.3f s/GiB, ratio %.3f, goal ratio <= 1.2)\n' \
    "$nosso_cpu" "$curl_cpu" "$(echo "$nosso_cpu / $curl_cpu" | bc -l)"
printf 'download_memoria_1GiB: %.1f MiB (baseline %.1f MiB, ratio %.3f, goal < 64 MiB above idle)\n' \
    "$(echo "$pico_gib / 1048576" | bc -l)" "$(echo "$pico_100 / 1048576" | bc -l)" "$(echo "$pico_gib / ($pico_100 + 1)" | bc -l)"
printf 'download_memoria_100MiB: %.1f MiB (baseline 0 MiB, ratio 0, goal < 64 MiB above idle)\n' \
    "$(echo "$pico_100 / 1048576" | bc -l)"
printf 'download_vazao_s_server: %.1f MiB/s (baseline %.1f MiB/s, ratio %.3f, goal ratio >= 0.95)\n' \
    "$(echo "1024 / $s_nosso" | bc -l)" "$(echo "1024 / $s_curl" | bc -l)" "$(echo "$s_curl / $s_nosso" | bc -l)"
