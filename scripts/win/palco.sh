# Sourced by the tests of Tavolune.exe under Wine (after comum.sh): the stage
# they run on. montar_palco BUILD SEM_ASSINATURA makes, in a new temporary
# folder $palco whose path holds a blank:
# - a virtual X display, in $DISPLAY;
# - $palco/Tavolune.exe, the unsigned build signed with Authenticode with a
#   throw-away code-signing certificate that stands for the maker's, checked
#   with osslsigncode ($authenticode says so, for the summary);
# - $palco/publicado/, the published build: the same with the version 9.8.7.6,
#   signed with Authenticode and then, as a release is, with an update key
#   made for the run, whose public half is $chave_publica;
# - the Linux test host serving it on 127.0.0.1:$porta, its CA trusted only
#   through the root store of the Wine prefix of BUILD.
# It ends everything again when the script ends.

desmontar_palco() {
    # A CA left behind would clash with the next run's CA of the same name.
    if [ -n "${chave_ca:-}" ]; then
        "$wine" reg delete "$chave_ca" /f >/dev/null 2>&1 || echo "não foi possível remover $chave_ca do prefixo" >&2
    fi
    "$wineserver" -k 2>/dev/null || true
    for p in ${pid_host:-} ${pid_x:-}; do kill "$p" 2>/dev/null || true; done
    rm -rf "$palco"
}

# The virtual X display. Wine's desktop process belongs to the display it
# first saw: none so far. Xvfb picks a free display and writes its number once
# it accepts clients; without -noreset it resets, turning clients away, each
# time its last one leaves.
montar_tela() {
    "$wineserver" -k 2>/dev/null || true
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$palco/display" >"$palco/xvfb.txt" 2>&1 &
    pid_x=$!
    for _ in $(seq 300); do [ -s "$palco/display" ] && break; kill -0 "$pid_x" 2>/dev/null || break; sleep 0.1; done
    [ -s "$palco/display" ] || { tail -n 20 "$palco/xvfb.txt" >&2; echo "o Xvfb não iniciou" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$palco/display")"
}

# The throw-away certificate, $palco/Tavolune.exe signed with it and checked:
# anyone can check a published build against one of their own, since without
# its signature it is the unsigned build, byte for byte.
assinar_com_certificado_descartavel() {
    local sem_assinatura="$1"
    openssl req -x509 -newkey rsa:3072 -nodes -days 2 -subj "/CN=Tavolune teste" \
        -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
        -keyout "$palco/authenticode.key" -out "$palco/authenticode.pem" 2>/dev/null
    echo "senha de teste" >"$palco/senha.txt"
    openssl pkcs12 -export -inkey "$palco/authenticode.key" -in "$palco/authenticode.pem" \
        -passout "file:$palco/senha.txt" -out "$palco/authenticode.pfx"
    "$win/assinar" "$sem_assinatura" "$palco/Tavolune.exe" "$palco/authenticode.pfx" "$palco/senha.txt"
    if ! osslsigncode verify -CAfile "$palco/authenticode.pem" -in "$palco/Tavolune.exe" >"$palco/verify.txt" 2>&1; then
        tail -n 20 "$palco/verify.txt" >&2
        echo "osslsigncode verify recusou a assinatura Authenticode" >&2
        exit 1
    fi
    osslsigncode remove-signature -in "$palco/Tavolune.exe" -out "$palco/sem-assinatura.exe" >/dev/null
    cmp -s "$palco/sem-assinatura.exe" "$sem_assinatura" ||
        { echo "sem a assinatura Authenticode, Tavolune.exe não é a compilação sem assinatura" >&2; exit 1; }
    authenticode="Authenticode: osslsigncode verify com o certificado descartável: $(grep -m1 -E '^Signature verification' "$palco/verify.txt"); sem a assinatura, os mesmos bytes da compilação"
}

# The published build, and the test host serving it.
publicar() {
    local sem_assinatura="$1" build="$2"
    mkdir -p "$palco/publicado"
    "$build_linux/tools/com-versao" "$sem_assinatura" "$palco/publicado/sem-assinatura.exe" 9.8.7.6
    "$win/assinar" "$palco/publicado/sem-assinatura.exe" "$palco/publicado/Tavolune.exe" \
        "$palco/authenticode.pfx" "$palco/senha.txt"
    rm "$palco/publicado/sem-assinatura.exe"
    openssl genpkey -algorithm ed25519 -out "$palco/chave.pem" 2>/dev/null
    chave_publica="$(openssl pkey -in "$palco/chave.pem" -pubout -outform DER | tail -c 32 | od -An -v -tx1 | tr -d ' \n')"
    openssl pkeyutl -sign -rawin -inkey "$palco/chave.pem" -in "$palco/publicado/Tavolune.exe" \
        -out "$palco/publicado/Tavolune.exe.sig"
    "$build_linux/tests/support/tavolune-host" --atualizacao "$palco/publicado" >"$palco/host.txt" 2>&1 &
    pid_host=$!
    for _ in $(seq 100); do grep -q '^CA ' "$palco/host.txt" && break; sleep 0.1; done
    porta="$(sed -n 's/^PORTA //p' "$palco/host.txt")"
    [ -n "$porta" ] || { tail -n 20 "$palco/host.txt" >&2; echo "o host de teste não iniciou" >&2; exit 1; }
    cp "$(sed -n 's/^CA //p' "$palco/host.txt")" "$palco/ca.pem"
    chave_ca="HKCU\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\$(
        openssl x509 -in "$palco/ca.pem" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')"
    "$wine" "$build/certificado_raiz.exe" "$palco/ca.pem"
}

montar_palco() {
    local build="$1" sem_assinatura="$2"
    "$raiz/scripts/compilar" --target tavolune-host com-versao >/dev/null
    palco="$(mktemp -d -t "tavolune win.XXXXXX")"
    pid_host="" pid_x="" chave_ca=""
    trap desmontar_palco EXIT
    montar_tela
    assinar_com_certificado_descartavel "$sem_assinatura"
    publicar "$sem_assinatura" "$build"
}
