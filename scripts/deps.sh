# Shared by the installers (install-deps.sh, install-windows-deps.sh): makes
# sure that the tools of a list are there, installing what is missing where
# Debian's apt-get can.
#
#   deps_ensure ENTRY...
#
# Each ENTRY is "package=probe": the Debian package, and how to tell on any
# system whether its tool is there: a command name, an absolute path, or
# nothing for a library that CMake itself looks for when it configures.
#
# On a machine with apt-get and dpkg-query, the packages that are not
# installed are installed (through sudo unless run as root), their output kept
# in a log shown only if the installation fails. Elsewhere nothing is
# installed: the missing tools are named in one line and the call fails; when
# all are there it returns quietly. Prints nothing when nothing is missing.

deps_log=${TRELLIS_DEPS_LOG:-${TMPDIR:-/tmp}/trellis-install-deps.log}

deps_sudo() {
  if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

deps_ensure() {
  local entry package probe
  local missing=()
  if command -v apt-get >/dev/null 2>&1 && command -v dpkg-query >/dev/null 2>&1; then
    for entry in "$@"; do
      package=${entry%%=*}
      if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
      fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]} (log: $deps_log)"
    export DEBIAN_FRONTEND=noninteractive
    if ! {
      # i386 packages (Wine's 32-bit part) need the architecture first.
      if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
        ! dpkg --print-foreign-architectures | grep -qx i386; then
        deps_sudo dpkg --add-architecture i386
      fi
      deps_sudo apt-get update -qq &&
        deps_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    } > "$deps_log" 2>&1; then
      cat "$deps_log"
      echo "installing ${missing[*]} failed (log: $deps_log)"
      return 1
    fi
    return 0
  fi
  for entry in "$@"; do
    probe=${entry#*=}
    [ "$probe" = "$entry" ] && probe=
    case $probe in
      '') ;;
      /*) [ -e "$probe" ] || missing+=("$probe") ;;
      *) command -v "$probe" >/dev/null 2>&1 || missing+=("$probe") ;;
    esac
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "missing, and no apt-get to install them: ${missing[*]}" >&2
  return 1
}
