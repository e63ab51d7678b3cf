#!/usr/bin/env bash
# Downloads 1 GiB from the local HTTPS host with the program's download code and
# with curl, alternating, and reports throughput and CPU time; then the program's
# peak memory above idle for 100 MiB and 1 GiB; then the same download, once
# each, from a server that is not ours (openssl s_server -WWW).
set -euo pipefail
build="$1"
# In memory where there is room (tmpfs), so that the disk's write-back, which
# differs from run to run on a shared machine, does not drown the client's cost.
if [ -d /dev/shm ] && [ "$(df --output=avail -k /dev/shm | tail -1)" -gt $((3 * 1024 * 1024)) ]; then
    pasta="$(mktemp -d /dev/shm/tavolune-bench.XXXXXX)"
else
    pasta="$(mktemp -d -t tavolune-bench.XXXXXX)"
fi
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$pasta"' EXIT

iniciar_host() { # size -> sets porta, ca
    "$build/tests/support/tavolune-host" --bench "$1" >"$pasta/host-$1.txt" &
    for _ in $(seq 100); do grep -q '^CA ' "$pasta/host-$1.txt" 2>/dev/null && break; sleep 0.1; done
    porta="$(sed -n 's/^PORTA //p' "$pasta/host-$1.txt")"
    ca="$(sed -n 's/^CA //p' "$pasta/host-$1.txt")"
}

# One download by curl: "<seconds> <cpu seconds>".
com_curl() { # url ca destination
    local TIMEFORMAT='%R %U %S' t
    t="$( { time curl -s --fail --cacert "$2" -o "$3" "$1" >/dev/null; } 2>&1 )"
    echo "$t" | awk '{printf "%s %.3f\n", $1, $2 + $3}'
}

GIB=$((1024 * 1024 * 1024))
MIB100=$((100 * 1024 * 1024))
iniciar_host $GIB; porta_gib=$porta; ca_gib=$ca
iniciar_host $MIB100; porta_100=$porta; ca_100=$ca

# One untimed download each first: the host, the disk and the caches settle.
"$build/bench/bench_baixar" "https://127.0.0.1:$porta_gib/arquivo" "$pasta/nosso.bin" "$ca_gib" >/dev/null
rm -f "$pasta/nosso.bin"
com_curl "https://127.0.0.1:$porta_gib/arquivo" "$ca_gib" "$pasta/curl.bin" >/dev/null
rm -f "$pasta/curl.bin"

rodadas=5
nosso_total=0; curl_total=0; nosso_cpu=0; curl_cpu=0; pico_gib=0
for rodada in $(seq $rodadas); do
    saida="$("$build/bench/bench_baixar" "https://127.0.0.1:$porta_gib/arquivo" "$pasta/nosso.bin" "$ca_gib")"
    s="$(echo "$saida" | awk '{print $2}')"; pico_gib="$(echo "$saida" | awk '{print $4}')"; u="$(echo "$saida" | awk '{print $6}')"
    nosso_total="$(echo "$nosso_total + $s" | bc -l)"; nosso_cpu="$(echo "$nosso_cpu + $u" | bc -l)"
    [ "$(stat -c %s "$pasta/nosso.bin")" -eq $GIB ] || { echo "arquivo incompleto" >&2; exit 1; }
    rm -f "$pasta/nosso.bin"
    read -r c cu < <(com_curl "https://127.0.0.1:$porta_gib/arquivo" "$ca_gib" "$pasta/curl.bin")
    curl_total="$(echo "$curl_total + $c" | bc -l)"; curl_cpu="$(echo "$curl_cpu + $cu" | bc -l)"
    rm -f "$pasta/curl.bin"
    echo "rodada $rodada: programa ${s}s (CPU ${u}s), curl ${c}s (CPU ${cu}s)"
done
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
saida="$("$build/bench/bench_baixar" "https://127.0.0.1:$porta_s/arquivo.bin" "$pasta/nosso.bin" "$pasta/cert.pem")"
s_nosso="$(echo "$saida" | awk '{print $2}')"
cmp -s "$pasta/nosso.bin" "$pasta/www/arquivo.bin" || { echo "arquivo diferente do servido por s_server" >&2; exit 1; }
rm -f "$pasta/nosso.bin"
read -r s_curl _ < <(com_curl "https://127.0.0.1:$porta_s/arquivo.bin" "$pasta/cert.pem" "$pasta/curl.bin")
echo "s_server: programa ${s_nosso}s, curl ${s_curl}s"

nosso_mibs="$(echo "$rodadas * 1024 / $nosso_total" | bc -l)"
curl_mibs="$(echo "$rodadas * 1024 / $curl_total" | bc -l)"
printf 'download_vazao: %.1f MiB/s (baseline %.1f MiB/s, ratio %.3f, goal ratio >= 0.95)\n' \
    "$nosso_mibs" "$curl_mibs" "$(echo "$nosso_mibs / $curl_mibs" | bc -l)"
printf 'download_cpu: %.3f s/GiB (baseline %.3f s/GiB, ratio %.3f, goal ratio <= 1.2)\n' \
    "$(echo "$nosso_cpu / $rodadas" | bc -l)" "$(echo "$curl_cpu / $rodadas" | bc -l)" "$(echo "$nosso_cpu / $curl_cpu" | bc -l)"
printf 'download_memoria_1GiB: %.1f MiB (baseline %.1f MiB, ratio %.3f, goal < 64 MiB above idle)\n' \
    "$(echo "$pico_gib / 1048576" | bc -l)" "$(echo "$pico_100 / 1048576" | bc -l)" "$(echo "$pico_gib / ($pico_100 + 1)" | bc -l)"
printf 'download_memoria_100MiB: %.1f MiB (baseline 0 MiB, ratio 0, goal < 64 MiB above idle)\n' \
    "$(echo "$pico_100 / 1048576" | bc -l)"
printf 'download_vazao_s_server: %.1f MiB/s (baseline %.1f MiB/s, ratio %.3f, goal ratio >= 0.95)\n' \
    "$(echo "1024 / $s_nosso" | bc -l)" "$(echo "1024 / $s_curl" | bc -l)" "$(echo "$s_curl / $s_nosso" | bc -l)"
