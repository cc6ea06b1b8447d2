#!/usr/bin/env bash
# Checks the naming of identifiers (.clang-tidy, docs/architecture.md "Naming") with clang-tidy over
# the C++ files a change touches; exits non-zero when it reports any naming warning.
#
#   scripts/check-naming.sh          the files changed since the base (below), committed or not
#   scripts/check-naming.sh --all    every tracked .cpp file and the headers of src/, tests/ and bench/
#
# The base is `git merge-base HEAD origin/main` when origin/main exists, else HEAD~1 (the last
# commit), or the commit in VORLAN_NAMING_BASE when set; the working tree is compared with it, so
# uncommitted changes count too. After a change of .clang-tidy itself, run --all.
#
# Headers: every changed .cpp file is checked, and every changed header through one translation unit
# that includes it (its own .cpp file when it has one, else the first tracked .cpp file that includes
# it, directly or through other headers). -header-filter is limited to the changed headers, so an
# unchanged header on the way is not reported. Checking every .cpp file that includes a changed header
# would be exact but not cheap: a header of the data layer is included by a hundred files, and each
# takes seconds to parse.
#
# Needs the build folder's compile_commands.json (VORLAN_BUILD_DIR, default build), as written by
# scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${VORLAN_BUILD_DIR:-build}
JOBS=${VORLAN_NAMING_JOBS:-$(nproc)}
start=$SECONDS

tidy=""
for candidate in clang-tidy-14 clang-tidy; do
    if command -v "$candidate" >/dev/null 2>&1; then
        tidy=$candidate
        break
    fi
done
if [ -z "$tidy" ]; then
    echo "check-naming: clang-tidy not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
if [ ! -f "$BUILD/compile_commands.json" ]; then
    echo "check-naming: $BUILD/compile_commands.json missing; configure the build first (scripts/test.sh)" >&2
    exit 2
fi
# A .clang-tidy that does not parse would leave clang-tidy on its defaults and pass silently.
config=$("$tidy" --config-file=.clang-tidy --dump-config 2>/dev/null || true)
if ! grep -q "readability-identifier-naming.PrivateMemberPrefix" <<<"$config"; then
    echo "check-naming: .clang-tidy does not parse" >&2
    exit 2
fi

if [ "${1:-}" = "--all" ]; then
    mapfile -t units < <(git ls-files '*.cpp')
    header_filter="^$(sed 's/[][\\.*^$+?(){}|]/\\&/g' <<<"$ROOT")/(src|tests|bench)/"
else
    if [ -n "${VORLAN_NAMING_BASE:-}" ]; then
        base=$VORLAN_NAMING_BASE
    elif git rev-parse -q --verify origin/main >/dev/null; then
        base=$(git merge-base HEAD origin/main)
    elif git rev-parse -q --verify HEAD~1 >/dev/null; then
        base=HEAD~1
    else
        base=$(git hash-object -t tree /dev/null)
    fi
    mapfile -t changed < <(git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h')
    if [ "${#changed[@]}" -eq 0 ]; then
        echo "check-naming: no C++ file changed since $base"
        exit 0
    fi
    # The translation units, and the filter that lets the changed headers (and only them) report.
    mapfile -t selection < <(python3 - "${changed[@]}" <<'EOF'
import os, re, subprocess, sys

changed = sys.argv[1:]
tracked = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], capture_output=True, text=True,
                         check=True).stdout.split()
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)

def resolve(includer, name):
    for folder in (os.path.dirname(includer), "src", "tests"):
        path = os.path.normpath(os.path.join(folder, name))
        if path in tracked_set:
            return path
    return None

tracked_set = set(tracked)
included_by = {}
for path in tracked:
    with open(path, encoding="utf-8", errors="replace") as f:
        for name in include.findall(f.read()):
            target = resolve(path, name)
            if target:
                included_by.setdefault(target, []).append(path)

def unit_for(header):
    own = os.path.splitext(header)[0] + ".cpp"
    if own in tracked_set:
        return own
    seen, queue = {header}, [header]
    while queue:
        current = queue.pop(0)
        for includer in sorted(included_by.get(current, [])):
            if includer.endswith(".cpp"):
                return includer
            if includer not in seen:
                seen.add(includer)
                queue.append(includer)
    return None

units = [p for p in changed if p.endswith(".cpp")]
headers = [p for p in changed if p.endswith(".h")]
for header in headers:
    unit = unit_for(header)
    if unit and unit not in units:
        units.append(unit)
root = os.getcwd()
print("^(" + "|".join(re.escape(os.path.join(root, h)) for h in headers) + ")$" if headers else "^$")
for unit in units:
    print(unit)
EOF
    )
    header_filter=${selection[0]}
    units=("${selection[@]:1}")
    echo "check-naming: ${#changed[@]} changed file(s) since $base, ${#units[@]} translation unit(s)"
fi

if [ "${#units[@]}" -eq 0 ]; then
    echo "check-naming: nothing to check"
    exit 0
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
printf '%s\n' "${units[@]}" | nl -nrz -w4 -s' ' |
    xargs -P "$JOBS" -L 1 sh -c '"$0" -p "$1" --quiet --config-file=.clang-tidy -header-filter="$2" \
        -warnings-as-errors=readability-identifier-naming "$5" >"$3/$4.log" 2>&1 || echo "$5" >"$3/$4.failed"' \
        "$tidy" "$BUILD" "$header_filter" "$out" || status=$?
for log in "$out"/*.log; do
    grep -vE '^[0-9]+ (warning|error)s? (and [0-9]+ (warning|error)s? )?generated\.$' "$log" || true
done
if compgen -G "$out/*.failed" >/dev/null; then status=1; fi
echo "check-naming: ${#units[@]} translation unit(s) in $((SECONDS - start)) s"
if [ "$status" -ne 0 ]; then
    echo "check-naming: naming problems found (rules in docs/architecture.md, exceptions in .clang-tidy)" >&2
    exit 1
fi
