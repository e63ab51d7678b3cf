# Sourced by the tests of Tavolune.exe under Wine (after palco.sh, once the
# stage is up): starting a copy of the program in $pasta and driving its
# windows with xdotool. Every wait is a bounded poll.

principal="Tavolune  Download.*"
pid_programa=""

# Starts the copy $1 of the program in $pasta, against the stage's host.
iniciar() {
    (cd "$pasta" && env -u WINEQT_QPA_PLATFORM \
        TAVOLUNE_DOWNLOAD_PREFIX="https://127.0.0.1:$porta/uc?export=download&id=" \
        TAVOLUNE_SERVER="https://127.0.0.1:$porta/tavolune/" TAVOLUNE_UPDATE_PUBLIC_KEY="$chave_publica" \
        "$wine" "$1") >>"$palco/programa.txt" 2>&1 &
    pid_programa=$!
    disown "$pid_programa" # ended with the wineserver, without a job notice
}

# The id of a visible window whose title matches $1, or nothing. A window
# that closes while xdotool reads the list makes it fail ("BadWindow"): that
# is asked again, a few times, and never fails the caller.
procurar() {
    local saida _
    for _ in 1 2 3 4 5; do
        # xdotool fails alike when it finds nothing; only an X error is asked again.
        saida="$(xdotool search --onlyvisible --name "^$1\$" 2>&1)" || true
        case "$saida" in
        *"X Error"*) sleep 0.1 ;;
        *) echo "$saida" | grep -m 1 -x '[0-9][0-9]*' || true; return 0 ;;
        esac
    done
}

# Waits for a visible window whose title matches $1, gives it the focus and
# presses the keys $2...; fails after 60 s, or when the program watched in
# $pid_programa ends first.
janela() {
    local titulo="$1" id=""; shift
    for _ in $(seq 600); do
        id="$(procurar "$titulo")"
        [ -n "$id" ] && break
        if [ -n "$pid_programa" ] && ! kill -0 "$pid_programa" 2>/dev/null; then
            echo "o programa terminou antes da janela \"$titulo\"" >&2
            tail -n 5 "$palco/programa.txt" >&2
            return 1
        fi
        sleep 0.1
    done
    if [ -z "$id" ]; then
        echo "a janela \"$titulo\" não apareceu" >&2
        tail -n 5 "$palco/programa.txt" >&2
        return 1
    fi
    [ $# -gt 0 ] || return 0
    focar "$id"
    xdotool key --delay 100 "$@"
}

# Gives the window $1 the input focus and waits, at most 10 s, until the X
# server reports it there, so that no key reaches another window.
focar() {
    local _
    for _ in $(seq 100); do
        xdotool windowfocus "$1" 2>/dev/null || true
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    echo "a janela $1 não recebeu o foco" >&2
    return 1
}

# The same for a message box, then waits until it has closed.
caixa() {
    janela "$@"
    for _ in $(seq 300); do
        [ -n "$(procurar "$1")" ] || return 0
        sleep 0.1
    done
    echo "a caixa \"$1\" não fechou" >&2
    return 1
}
