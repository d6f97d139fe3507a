# Reads scripts/programs. Source it; it defines:
#   program_packages            every package the list names, one per line
#   check_programs NEED...      names every program that one of NEED (build, test, run,
#                               bench) uses and that cannot be found; fails if there is one
programs_list="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/programs"

program_packages() {
    awk '!/^[[:space:]]*(#|$)/ { print $2 }' "$programs_list" | sort -u
}

check_programs() {
    local need program package needed_by purpose wanted missing=0
    while read -r program package needed_by purpose; do
        [[ -z "$program" || "$program" == \#* ]] && continue
        wanted=0
        for need in "$@"; do
            [[ ",$needed_by," == *",$need,"* ]] && wanted=1
        done
        ((wanted)) || continue
        if ! command -v "$program" >/dev/null 2>&1 \
            && ! { [[ "$program" != */* ]] && [[ -x "/usr/sbin/$program" || -x "/sbin/$program" ]]; }; then
            echo "Programm fehlt: $program (Debian-Paket $package) – $purpose" >&2
            missing=1
        fi
    done <"$programs_list"
    if ((missing)); then
        echo "Bitte als root 'bash scripts/install-deps' ausführen oder die Pakete installieren." >&2
        return 1
    fi
}
