# shellcheck shell=bash
# The package lists of scripts/packages/, read one way for every script that sources this file.

# Prints the packages the named lists hold, one a line: the first word of each line, with comments
# (from "#" to the end of the line) and blank lines left out. Fails (2) naming a list there is not.
list_packages() {
  local folder list file
  folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/packages
  for list in "$@"; do
    file=$folder/$list.txt
    if [ ! -f "$file" ]; then
      echo "$(basename "$0"): no package list named $list" >&2
      return 2
    fi
    sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$file" | awk '{print $1}'
  done
}
