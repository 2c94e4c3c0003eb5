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

windows_dlls=" ADVAPI32.dll COMCTL32.dll comdlg32.dll GDI32.dll IMM32.dll KERNEL32.dll msvcrt.dll ole32.dll
    OLEAUT32.dll RPCRT4.dll SHELL32.dll SHLWAPI.dll USER32.dll VERSION.dll WININET.dll WINMM.dll WS2_32.dll
    WSOCK32.dll "
while read -r dll; do
    case "$windows_dlls" in
        *" $dll "*) ;;
        *) echo "imports a DLL that Windows does not provide: $dll"; failed=1 ;;
    esac
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr -d '\r')

[ "$failed" -eq 0 ] && echo "exports and imports of $(basename "$module") are as expected"
exit "$failed"
