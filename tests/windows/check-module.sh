#!/usr/bin/env bash
# Checks the Windows module file: it exports the VST3 entry points, and it needs no DLL beyond
# those that come with Windows (the compiler's runtime and the image libraries are linked in).
#   check-module.sh OBJDUMP MODULE
set -euo pipefail
objdump="$1"
module="$2"
dump="$("$objdump" -p "$module")"
failed=0

for entry in GetPluginFactory InitDll ExitDll; do
    if ! grep -qE "^[[:space:]]*\[ *[0-9]+\] $entry\$" <<<"$dump"; then
        echo "missing export: $entry"
        failed=1
    fi
done

# DLLs that every Windows x64 installation has (names compared without regard to case).
windows_dlls="advapi32 comctl32 comdlg32 dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 rpcrt4 shell32
              shlwapi user32 version wininet winmm ws2_32 wsock32"
while read -r dll; do
    [ -n "$dll" ] || continue
    name="$(tr '[:upper:]' '[:lower:]' <<<"${dll%.[dD][lL][lL]}")"
    if ! grep -qw -- "$name" <<<"$windows_dlls"; then
        echo "imports a DLL that Windows does not provide: $dll"
        failed=1
    fi
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr -d '\r')

[ "$failed" -eq 0 ] && echo "exports and imports of $(basename "$module") are as expected"
exit "$failed"
