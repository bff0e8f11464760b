#!/usr/bin/env bash
# Checks that the package lists cover the build: a clean configure and build of the programs
# alone, then with the tests, then of the fuzz targets, each traced for every file it opens, runs
# or looks at. Each file that belongs to a Debian package must come from a package of the lists
# that build may use (build.txt for the programs, build.txt and tests.txt for the rest), from a
# package those depend on, or from an essential package. Fails naming each package that is missing
# and a file of it. Usage: check-packages.sh
set -euo pipefail
export LC_ALL=C  # one collation for sort and join
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=scripts/package_lists.sh
source "$root/scripts/package_lists.sh"

# Every installed package the names on standard input bring: themselves, what they depend on (any
# installed alternative, or an installed package that provides it), and the same of the essential
# packages.
covered_packages() {
  local wanted
  wanted=$(tr '\n' ' ')
  dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Essential}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
    awk -F'\t' -v wanted="$wanted" '
      function bare(name) { gsub(/\(.*\)|\[.*\]|:[a-z0-9]+|[ \t]/, "", name); return name }
      $1 ~ /^.i/ {
        installed[$2] = 1; depends[$2] = $5
        if ($3 == "yes") queue[++last] = $2
        n = split($4, provided, ",")
        for (i = 1; i <= n; i++) provider[bare(provided[i])] = $2
      }
      END {
        n = split(wanted, names, " ")
        for (i = 1; i <= n; i++) queue[++last] = names[i]
        for (head = 1; head <= last; head++) {
          name = queue[head]
          if (!(name in installed)) name = provider[name]
          if (name == "" || (name in seen)) continue
          seen[name] = 1; print name
          n = split(depends[name], clauses, ",")
          for (i = 1; i <= n; i++) {
            m = split(clauses[i], choices, "|")
            for (j = 1; j <= m; j++) if ((c = bare(choices[j])) != "") queue[++last] = c
          }
        }
      }' | sort -u
}

# Which package owns each file dpkg knows: "path<TAB>package". A merged /usr means a file listed under
# /bin or /lib is reached under /usr as well, and the other way round.
awk '{
  pkg = FILENAME; sub(/.*\//, "", pkg); sub(/\.list$/, "", pkg); sub(/:.*/, "", pkg)
  print $0 "\t" pkg
  if ($0 ~ /^\/(bin|sbin|lib|lib32|lib64|libx32)\//) print "/usr" $0 "\t" pkg
  else if ($0 ~ /^\/usr\/(bin|sbin|lib|lib32|lib64|libx32)\//) { p = $0; sub(/^\/usr/, "", p); print p "\t" pkg }
}' /var/lib/dpkg/info/*.list | sort -t$'\t' -k1,1 -u >"$scratch/owners"

# Runs a command under the tracer and writes the regular files the build used (as named, and with
# their links resolved) to $1, one absolute path a line. The build's use is what the build tool's
# steps (the compilers, the linker, the configure checks) open or run, the CMake files CMake loads,
# and the programs those name for later (as FLTK's CMake files name fluid). What CMake's find
# modules only probe while configuring (headers read for a version, pkg-config asked what is there)
# does not count: a build goes on without it.
traced() {
  local out=$1
  shift
  rm -rf "$scratch/trace"
  mkdir "$scratch/trace"
  if ! strace -f -ff -qq --seccomp-bpf -e trace=%file,%process -e signal=none -o "$scratch/trace/pid" "$@" \
    >"$scratch/build.log" 2>&1; then
    echo "check-packages.sh: the traced build failed:"
    tail -n 30 "$scratch/build.log"
    exit 1
  fi
  awk '
    function pid() { p = FILENAME; sub(/.*\./, "", p); return p }
    function path() { if (match($0, /^[a-z0-9_]+\((AT_FDCWD, )?"\/[^"]*"/) == 0) return ""
                      q = substr($0, 1, RLENGTH); sub(/^[^"]*"/, "", q); sub(/"$/, "", q); return q }
    / = [0-9]+$/ && /^(clone|clone3|fork|vfork)\(/ { child = $NF; parent[child] = pid() }
    / = 0$/ && /^execve/ { exe[pid()] = path() }
    / = [0-9][0-9]*( |$)/ && (f = path()) != "" {
      n++; who[n] = pid(); file[n] = f
      kind[n] = $0 ~ /^(open|openat|openat2|execve|execveat)\(/ ? "use" : "look"
    }
    function inBuild(p,   q) { for (q = p; q != ""; q = parent[q]) if (exe[q] ~ /\/ninja$/) return 1; return 0 }
    END {
      for (i = 1; i <= n; i++) {
        p = who[i]; f = file[i]
        if (!(p in verdict)) verdict[p] = inBuild(p) ? "build" : (exe[p] ~ /\/cmake$/ ? "cmake" : "probe")
        v = verdict[p]
        program = f ~ /\/s?bin\/[^\/]+$/
        if (v == "build" && (kind[i] == "use" || program)) print f
        else if (v == "cmake" && ((kind[i] == "use" && f ~ /\.cmake$/) || program)) print f
      }
    }' "$scratch"/trace/pid.* | sort -u | xargs -d '\n' realpath -s -q -e |
    # The linker reads every file of these folders, whichever packages put them there, and LLVM's
    # library with LLVM's plugin.
    grep -v -e '^/etc/ld\.so\.conf\.d/' -e '^/usr/lib/bfd-plugins/' -e '/libLLVM-[0-9.]*\.so' \
      >"$scratch/named" || true
  rm -rf "$scratch/trace"
  {
    cat "$scratch/named"
    xargs -d '\n' realpath -q -e <"$scratch/named" || true
  } | sort -u | xargs -d '\n' sh -c 'find -L "$@" -maxdepth 0 -type f 2>/dev/null' sh >"$out" || true
}

# Fails for every package owning a file of the trace that the given lists do not cover.
check_trace() {
  local files=$1
  shift
  list_packages "$@" | covered_packages >"$scratch/covered"
  join -t$'\t' "$files" "$scratch/owners" | awk -F'\t' '{print $2 "\t" $1}' | sort -t$'\t' -k1,1 -u \
    >"$scratch/needed"
  join -t$'\t' -v1 "$scratch/needed" "$scratch/covered" >"$scratch/missing"
  if [ -s "$scratch/missing" ]; then
    echo "check-packages.sh: the build reads files of packages that the lists ($*) do not bring:"
    awk -F'\t' '{printf "  %s (%s)\n", $1, $2}' "$scratch/missing"
    return 1
  fi
  echo "check-packages.sh: $(cut -f1 "$scratch/needed" | sort -u | wc -l) packages read, all covered by $*"
}

build=$scratch/build
status=0
traced "$scratch/programs" sh -c "cmake -S '$root' -B '$build' -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFERNWICK_TESTS=OFF && cmake --build '$build' -j$(nproc)"
check_trace "$scratch/programs" build || status=1

traced "$scratch/tests" sh -c "cmake -S '$root' -B '$build' -DFERNWICK_TESTS=ON && cmake --build '$build' -j$(nproc)"
traced "$scratch/fuzz" sh -c "CC=clang CXX=clang++ cmake -S '$root' -B '$scratch/fuzz-build' -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERNWICK_FUZZ=ON && cmake --build '$scratch/fuzz-build' --target fuzz_targets -j$(nproc)"
sort -u -o "$scratch/rest" "$scratch/tests" "$scratch/fuzz"
check_trace "$scratch/rest" build tests || status=1
exit $status
