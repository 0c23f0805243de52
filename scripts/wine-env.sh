# The Wine environment of the project, sourced by wine-run and wine-session so
# that both run programs under the same settings: headless, quiet, the
# project's own prefix and a Korean locale (Wine takes its ANSI code page, 949,
# from it, as on the client's PCs).
# TRELLIS_WINEPREFIX names the prefix (default: ~/.cache/trellis/wine);
# WINEDEBUG and WINEDLLOVERRIDES set by the caller are kept.
export WINEPREFIX=${TRELLIS_WINEPREFIX:-${HOME:-/tmp}/.cache/trellis/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win32
# No Mono or Gecko installer dialogs while a prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8
unset DISPLAY WAYLAND_DISPLAY
